# The window program: placement arithmetic, models and texts, the main
# window itself (under the virtual display that scripts/test starts), and
# the executable's resources.
ravel_add_test(ui_test SOURCES test_main.cpp ui_logic_test.cpp LIBS ravel_ui)
ravel_add_test(ui_window_test SOURCES test_main.cpp ui_window_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures)
ravel_add_test(ui_resources_test SOURCES test_main.cpp ui_resources_test.cpp LIBS ravel_desktop ravel_pictures ravel_version version)
# The resources test reads both programs beside itself.
add_dependencies(ui_resources_test Ravelmoss ravelmoss-cli)
ravel_add_test(ui_flow_test SOURCES test_main.cpp ui_flow_test.cpp ui_test.rc LIBS ravel_ui ravel_pictures comctl32)
