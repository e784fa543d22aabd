ravel_add_test(clean_test SOURCES test_main.cpp clean_test.cpp link_safe_clean_test.cpp LIBS ravel_clean ravel_settings FIXTURES links
  ARGS --gtest_filter=-RecycleLink.*)
# The recycle-bin link case runs on its own, between planting its link in
# the bin and taking it away again.
add_test(NAME clean_recycle_link_test COMMAND clean_test --gtest_filter=RecycleLink.*)
add_test(NAME plant_recycle_link COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/plant_recycle_link.sh)
add_test(NAME remove_recycle_link COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/plant_recycle_link.sh remove)
set_tests_properties(plant_recycle_link PROPERTIES FIXTURES_SETUP recycle_link FIXTURES_REQUIRED links)
set_tests_properties(remove_recycle_link PROPERTIES FIXTURES_CLEANUP recycle_link)
set_tests_properties(clean_recycle_link_test PROPERTIES FIXTURES_REQUIRED "links;recycle_link")

ravel_add_test(history_test SOURCES test_main.cpp history_test.cpp LIBS ravel_staging)
ravel_add_test(cli_clean_test SOURCES test_main.cpp cli_clean_test.cpp LIBS ravel_staging nlohmann_json_headers FIXTURES links)
add_dependencies(cli_clean_test ravelmoss-cli)
# Kills, two processes at once and held files, through the console program.
ravel_add_test(cli_crash_test SOURCES test_main.cpp cli_crash_test.cpp LIBS ravel_engine nlohmann_json_headers)
add_dependencies(cli_crash_test ravelmoss-cli)
# winapp2.ini rules: reading, bounds, detection, and their categories'
# scans, cleans and restores under the user's exclusions.
ravel_add_test(rules_test SOURCES test_main.cpp rules_test.cpp LIBS ravel_rules ravel_clean ravel_settings FIXTURES links)
# The drives a clean touches: their space before and after, through a seam.
ravel_add_test(drive_space_test SOURCES test_main.cpp drive_space_test.cpp LIBS ravel_clean ravel_settings)
# What the elevated program trusts: the user's environment, profile, data
# folder and rules file planted against it.
ravel_add_test(trust_test SOURCES test_main.cpp trust_test.cpp LIBS ravel_rules ravel_clean ravel_settings FIXTURES links
  ARGS --gtest_filter=-SystemLink.*)
# The system-place link case runs on its own, its link planted just before
# and taken away just after, in one test.
add_test(NAME trust_system_link_test
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/plant_system_link.sh wine $<TARGET_FILE:trust_test> --gtest_filter=SystemLink.*)
set_tests_properties(trust_system_link_test PROPERTIES FIXTURES_REQUIRED links TIMEOUT 600)
# Old downloads, old chat files, duplicate copies and old recycle bin items,
# the days setting and its policy, and the console's --days.
ravel_add_test(old_files_test SOURCES test_main.cpp old_files_test.cpp LIBS ravel_clean ravel_settings nlohmann_json_headers
  FIXTURES user_folders)
add_dependencies(old_files_test ravelmoss-cli)
