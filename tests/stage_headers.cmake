# cmake -DCOMPILE_COMMANDS=FILE -DSOURCE=FILE -DINCLUDE=HEADER -DEXPECT=builds|refused
#       -DCXX=COMPILER -DWORK=DIR -P stage_headers.cmake
#
# Compiles a file that includes "HEADER" with the include folders and
# standard that the build compiles SOURCE with, as COMPILE_COMMANDS records
# them, and checks that it builds, or that it is refused because HEADER is
# not found.
file(STRINGS ${COMPILE_COMMANDS} commands REGEX "\"command\": .* -c ${SOURCE}\",?$")
list(LENGTH commands found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "${COMPILE_COMMANDS} holds ${found} commands that compile ${SOURCE}")
endif()
string(REGEX REPLACE "^ *\"command\": \"(.*)\",?$" "\\1" command "${commands}")
separate_arguments(arguments UNIX_COMMAND "${command}")
set(flags)
foreach(argument ${arguments})
  if(argument MATCHES "^-I|^-std=")
    list(APPEND flags ${argument})
  endif()
endforeach()

string(MAKE_C_IDENTIFIER ${INCLUDE} name)
set(fixture ${WORK}/${name}.cpp)
file(WRITE ${fixture} "#include \"${INCLUDE}\"\n")
execute_process(COMMAND ${CXX} ${flags} -fsyntax-only ${fixture}
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
# GCC says "No such file or directory", Clang "file not found".
string(REGEX MATCH "${INCLUDE}['\"]?:? (No such file or directory|file not found)" not_found "${said}")
if(EXPECT STREQUAL "builds" AND NOT status EQUAL 0)
  message(FATAL_ERROR "\"${INCLUDE}\" should build beside ${SOURCE}:\n${said}")
elseif(EXPECT STREQUAL "refused" AND (status EQUAL 0 OR NOT not_found))
  message(FATAL_ERROR "\"${INCLUDE}\" should not be found beside ${SOURCE}:\n${said}")
endif()
message(STATUS "\"${INCLUDE}\" beside ${SOURCE}: ${EXPECT}")
