# The space map's core: the size tree and its lists, the walk that fills it
# against planted fixtures, the hidden consumers, the actions' bounds, and
# the console's space and stage commands end to end.
ravel_add_test(space_test SOURCES test_main.cpp space_tree_test.cpp space_walk_test.cpp space_actions_test.cpp
  LIBS ravel_engine ravel_staging ravel_clean FIXTURES links)
ravel_add_test(cli_space_test SOURCES test_main.cpp cli_space_test.cpp LIBS ravel_win nlohmann_json_headers
  FIXTURES links)
add_dependencies(cli_space_test ravelmoss-cli)
