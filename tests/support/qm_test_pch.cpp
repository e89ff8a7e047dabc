// qm_test_pch.cpp — holds the precompiled header that every test program reuses
// (GoogleTest, GoogleMock and the standard headers the tests include most).
