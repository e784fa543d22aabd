# The window program: placement arithmetic, models and texts, the main
# window itself (under the virtual display that scripts/test starts), and
# the executable's resources.
ravel_add_test(ui_test SOURCES test_main.cpp ui_logic_test.cpp ui_preview_model_test.cpp LIBS ravel_ui)
# The treemap's layout and picture, without a window.
ravel_add_test(treemap_test SOURCES test_main.cpp treemap_test.cpp LIBS ravel_ui)
ravel_add_test(ui_window_test SOURCES test_main.cpp ui_window_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures)
ravel_add_test(ui_resources_test SOURCES test_main.cpp ui_resources_test.cpp LIBS ravel_desktop ravel_pictures ravel_version version)
# The resources test reads both programs beside itself.
add_dependencies(ui_resources_test Ravelmoss ravelmoss-cli)
ravel_add_test(ui_flow_test SOURCES test_main.cpp ui_flow_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32)
# The tray, the settings commands and the dialogs, in a Wine virtual
# desktop: its taskbar has the notification area that the tray icon needs.
add_test(NAME ui_virtual_desktop COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/virtual_desktop.sh ui_desktop_test.exe)
set_tests_properties(ui_virtual_desktop PROPERTIES FIXTURES_SETUP desktop)
ravel_add_test(ui_desktop_test SOURCES test_main.cpp ui_desktop_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32
  FIXTURES desktop)
ravel_add_test(ui_staging_test SOURCES test_main.cpp ui_staging_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32)
# The space map: its walk, map and tree, and its actions against the disk.
ravel_add_test(ui_space_test SOURCES test_main.cpp ui_space_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32)
ravel_add_test(ui_row_test SOURCES test_main.cpp ui_row_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32)
ravel_add_test(ui_rules_test SOURCES test_main.cpp ui_rules_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32
  nlohmann_json_headers)
# The file list of a row against the console's preview of the same files.
ravel_add_test(ui_preview_test SOURCES test_main.cpp ui_preview_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32
  nlohmann_json_headers)
add_dependencies(ui_preview_test ravelmoss-cli)
# The old-file rows: "旧文件的天数…", its policy, and the file list's notes.
ravel_add_test(ui_old_files_test SOURCES test_main.cpp ui_old_files_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32
  nlohmann_json_headers)
