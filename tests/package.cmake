# The Windows Installer package, built first and then installed, upgraded
# and removed under Wine's msiexec in the test prefix.
add_test(NAME build_msi COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target msi)
set_tests_properties(build_msi PROPERTIES FIXTURES_SETUP msi)
add_test(NAME msi_install_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/msi_install_test.sh
  ${RAVEL_PACKAGE_DIR}/${RAVEL_PACKAGE_NAME}.msi ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/bin
  ${CMAKE_SOURCE_DIR}/package/make-msi.sh ${RAVEL_PUBLISHER_URL})
set_tests_properties(msi_install_test PROPERTIES FIXTURES_REQUIRED msi)
