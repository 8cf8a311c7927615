# The back-office client's tests run against the dev server.
add_dependencies(ondel_tests_shared_backoffice ondel-devserver)
