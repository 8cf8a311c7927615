# The secret-store tests run against a real keyring daemon in a private D-Bus session, never the user's own.
set_tests_properties(ondel_tests_shared_credentials PROPERTIES DISABLED TRUE)
add_test(NAME ondel_tests_shared_credentials_keyring
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/with-keyring.sh $<TARGET_FILE:ondel_tests_shared_credentials>)
set_tests_properties(ondel_tests_shared_credentials_keyring PROPERTIES TIMEOUT 300)
