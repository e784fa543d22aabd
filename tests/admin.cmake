# Beyond one PC: the administrator's policy, the event log, the cleaning
# schedule in the Task Scheduler (whose Wine services need the display
# scripts/test starts), the console program under policy, and the files
# shipped for Group Policy and Intune.
ravel_add_test(policy_test SOURCES test_main.cpp policy_test.cpp LIBS ravel_settings ravel_clean)
ravel_add_test(schedule_test SOURCES test_main.cpp schedule_test.cpp LIBS ravel_settings)
ravel_add_test(event_log_test SOURCES test_main.cpp event_log_test.cpp LIBS ravel_settings)
add_dependencies(event_log_test ravelmoss-cli)
ravel_add_test(cli_admin_test SOURCES test_main.cpp cli_admin_test.cpp LIBS ravel_engine nlohmann_json_headers)
add_dependencies(cli_admin_test ravelmoss-cli)
# Both change the one task \Ravelmoss\定期清理 of the prefix.
set_tests_properties(schedule_test cli_admin_test PROPERTIES RESOURCE_LOCK task_scheduler)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME policy_templates_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/policy_templates_test.py
  ${CMAKE_SOURCE_DIR}/package/policies ${CMAKE_SOURCE_DIR}/settings/policy.h)
add_test(NAME intune_scripts_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/intune_scripts_test.sh
  ${CMAKE_SOURCE_DIR}/package/intune ${CMAKE_SOURCE_DIR}/package/ravelmoss.wxs $<TARGET_FILE:ravelmoss-cli>)
set_tests_properties(policy_templates_test intune_scripts_test PROPERTIES TIMEOUT 600)
