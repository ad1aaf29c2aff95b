#pragma once

// The number the old web view raised for a command it could not carry out
// (OLECMDERR_E_NOTSUPPORTED); the web views throw it in a Failure.
inline constexpr int CommandFailure = -2147221248;
