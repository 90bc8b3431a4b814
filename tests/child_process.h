// Runs a piece of a test in a child process, for code that ends the
// process or depends on module state no earlier test has touched.
#ifndef ZORVIK_TESTS_CHILD_PROCESS_H
#define ZORVIK_TESTS_CHILD_PROCESS_H

#include <functional>
#include <string>

struct ChildResult {
    int exit_status;     // the child's exit status, or -1 when it did not exit normally
    std::string output;  // everything it wrote on standard output
};

// Forks, runs body in the child with standard output captured, and ends
// the child with exit(0) if body returns.
ChildResult RunInChild(const std::function<void()>& body);

#endif
