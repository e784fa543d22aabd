# The console program's conventions: its plumbing on its own, its words and
# exit codes end to end, and its behaviour on a console.
ravel_add_test(cli_support_test SOURCES test_main.cpp cli_support_test.cpp LIBS ravel_cli_support)
ravel_add_test(cli_options_test SOURCES test_main.cpp cli_options_test.cpp LIBS ravel_version)
add_dependencies(cli_options_test ravelmoss-cli)
ravel_add_test(cli_console_test SOURCES test_main.cpp cli_console_test.cpp)
add_dependencies(cli_console_test ravelmoss-cli)
# Rules and exclusions through the console program, against the disk.
ravel_add_test(cli_rules_test SOURCES test_main.cpp cli_rules_test.cpp LIBS ravel_win nlohmann_json_headers)
add_dependencies(cli_rules_test ravelmoss-cli)
# Windows' cleanup handlers, each run in a worker of the console program,
# with the tests' own handler DLL registered in the prefix.
add_library(ravel_test_handler MODULE support/test_handler.cpp)
set_target_properties(ravel_test_handler PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_libraries(ravel_test_handler PRIVATE ole32 uuid advapi32)
ravel_add_test(handlers_test SOURCES test_main.cpp handlers_test.cpp LIBS ravel_handlers ravel_clean ravel_settings nlohmann_json_headers)
add_dependencies(handlers_test ravelmoss-cli ravel_test_handler)
# The handlers' figures (bench/handler_bench.cpp), with the same DLL.
add_executable(ravelmoss-handler-bench ${CMAKE_SOURCE_DIR}/bench/handler_bench.cpp)
target_link_options(ravelmoss-handler-bench PRIVATE -municode)
target_link_libraries(ravelmoss-handler-bench PRIVATE ravel_handlers ravel_clean ravel_settings)
add_dependencies(ravelmoss-handler-bench ravelmoss-cli ravel_test_handler)
