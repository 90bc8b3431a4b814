/*
 * Gives a forked child a pipe as its standard output and drains it before waiting, so that large
 * output cannot block the child.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

ChildResult RunInChild(const std::function<void()>& body) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return {-1, "pipe failed"};
    }
    // Otherwise the child would inherit buffered text and print it again.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[1]);
        body();
        std::exit(0);
    }
    // The loop below meets end of file only once this copy is closed too.
    close(pipe_ends[1]);
    std::string output;
    char buffer[256];
    ssize_t count;
    while ((count = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(count));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
