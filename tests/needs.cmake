# What the test suite needs at configure time, looked for quietly: the
# names of what is missing go into the variable named by out, empty when
# everything is there. The suite's own lists fail loudly on the same
# lookups, naming what is missing, when the tests are asked for with
# ZORVIK_TESTS=ON.
function(zorvik_missing_test_needs out)
  set(missing)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND missing "GoogleTest")
  endif()
  find_package(nlohmann_json 3 QUIET)
  if(NOT nlohmann_json_FOUND)
    list(APPEND missing "nlohmann_json")
  endif()
  foreach(program Xvfb xdotool xrdb)
    find_program(ZORVIK_NEEDS_${program} ${program})
    if(NOT ZORVIK_NEEDS_${program})
      list(APPEND missing "${program}")
    endif()
  endforeach()
  list(JOIN missing ", " listed)
  set(${out} "${listed}" PARENT_SCOPE)
endfunction()
