# Persistence: the data folder's formats, staging moves, restore and purge,
# the settings file and start with Windows, and the batch commands of the
# command-line program.

# A drive letter on another file system (for moves across volumes) and the
# links that crafted manifests point through.
add_test(NAME plant_persist_fixtures COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/plant_persist.sh)
set_tests_properties(plant_persist_fixtures PROPERTIES FIXTURES_SETUP persist)

ravel_add_test(persist_format_test SOURCES test_main.cpp persist_format_test.cpp LIBS ravel_staging)
ravel_add_test(manifest_fast_read_test SOURCES test_main.cpp manifest_fast_read_test.cpp LIBS ravel_staging)
ravel_add_test(staging_ops_test SOURCES test_main.cpp staging_ops_test.cpp LIBS ravel_staging FIXTURES persist)
ravel_add_test(running_batch_test SOURCES test_main.cpp running_batch_test.cpp LIBS ravel_clean ravel_staging ravel_settings)
ravel_add_test(settings_test SOURCES test_main.cpp settings_test.cpp LIBS ravel_settings)
# Two of these save the settings at once in the settings test.
add_executable(settings_writer support/settings_writer.cpp)
target_link_options(settings_writer PRIVATE -municode)
target_link_libraries(settings_writer PRIVATE ravel_settings)
add_dependencies(settings_test settings_writer)

add_test(NAME cli_batches_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli_batches_test.sh $<TARGET_FILE:ravelmoss-cli>)
ravel_add_test(recovery_test SOURCES test_main.cpp recovery_test.cpp LIBS ravel_staging)
