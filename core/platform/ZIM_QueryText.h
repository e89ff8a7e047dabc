// ZIM_QueryText.h — values for the query part of a web address.
#pragma once
#include <string>

// The text percent-escaped in full: every byte but letters, digits and "-._~" becomes "%XX",
// so that no blank, "&" or "=" in it can end the value.
std::string ZIM_QueryEscaped(const char* text);
