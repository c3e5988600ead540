# Test sources that a unity build (PL3_UNITY) compiles on their own, by path
# from the repository root: each defines a name that another source of its
# test program defines too (a helper in an anonymous namespace, a fixture, a
# using-directive that makes a fake's name ambiguous).
set(PL3_UNITY_EXCLUDED
  tests/app/datum_dialogs_test.cpp
  tests/app/document_open_test.cpp
  tests/app/edit_mode_options_test.cpp
  tests/app/frame_menus_test.cpp
  tests/app/new_grid_dialog_test.cpp
  tests/app/options_menus_test.cpp
  tests/app/pending_fakes.cpp
  tests/app/program_run_test.cpp
  tests/draw/grid_files_test.cpp
  tests/draw/image_cache_test.cpp
  tests/draw/pick_candidates_test.cpp
  tests/edit/select_steps_test.cpp
  tests/edit/selection_test.cpp
  tests/objects/attribute_locators_test.cpp
  tests/objects/indexed_sizes_test.cpp
  tests/objects/info_box_fakes.cpp
  tests/objects/io_ports_test.cpp
  tests/objects/locator_text_test.cpp
  tests/platform/controls/property_sheet_test.cpp
  tests/platform/controls/rich_edit_test.cpp
  tests/platform/controls/small_bars_test.cpp
  tests/platform/controls/toolbar_test.cpp
  tests/platform/controls/tooltip_test.cpp
  tests/platform/controls/tree_view_test.cpp
  tests/platform/user_clipboard_test.cpp
  tests/platform/user_input_test.cpp
  tests/platform/user_mdi_test.cpp
  tests/platform/user_menus_test.cpp
  tests/platform/user_nonclient_test.cpp
  tests/platform/user_scroll_test.cpp
  tests/store/container_store_test.cpp
  tests/store/document_titles_test.cpp
  tests/store/filing_seam_fakes.cpp
  tests/store/item_stream_test.cpp
)
