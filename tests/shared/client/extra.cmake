# The crash guard names the program's own callers of a window close from the exported symbols.
set_target_properties(ondel_tests_shared_client PROPERTIES ENABLE_EXPORTS ON)
