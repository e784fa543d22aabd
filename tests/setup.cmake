# The set-up scripts: each installs every package it uses before it uses
# any, and a display that cannot start fails at once (stand-ins on PATH;
# nothing is installed or removed).
add_test(NAME scripts_install_order_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts_install_order_test.sh)
