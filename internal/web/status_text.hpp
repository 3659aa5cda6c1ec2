#pragma once
// The standard reason phrases of HTTP status codes, as the clients' Go server
// names them (net/http StatusText).

namespace pos::web {

// The reason phrase of a status; "" for a status without one.
const char* status_text(int code);

}  // namespace pos::web
