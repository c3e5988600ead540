// A test's fake is no clash: tests are not searched.
int CountItems(HWND, int) { return 3; }
