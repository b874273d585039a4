// Outside texts placed in PJL lines: a control byte could end the line and start a command
// of the sender's choosing, and a double quote could end a quoted value.
#pragma once

#include <string>

// The text without control bytes (0x00-0x1F, 0x7F).
std::string pjl_value(const std::string& text);
// The text without control bytes and double quotes, for values between double quotes.
std::string pjl_quoted_value(const std::string& text);
