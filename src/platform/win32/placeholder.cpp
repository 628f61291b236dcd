namespace qjx::win32 {}
