# Only the client library: these tests need nothing else, so other areas' work in progress never stops them.
set_property(TARGET ondel_tests_shared_credentials PROPERTY LINK_LIBRARIES ondel_test_support ondel_shared_client)
# The secret-store tests run against a real keyring daemon in a private D-Bus session, never the user's own.
add_test(NAME ondel_tests_shared_credentials_keyring
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/with-keyring.sh $<TARGET_FILE:ondel_tests_shared_credentials>)
set_tests_properties(ondel_tests_shared_credentials_keyring PROPERTIES TIMEOUT 300)
