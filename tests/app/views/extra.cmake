# The views are tested in a real window: the app's and the shared UI's QML modules are linked in.
target_link_libraries(ondel_tests_app PRIVATE ondel_appplugin ondel_shared_uiplugin Qt6::QuickTest)
