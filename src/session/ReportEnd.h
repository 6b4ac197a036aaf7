#pragma once

// How a report answer ended.
enum class ReportEnd {
    Done,      // the last part came
    Empty,     // the server had no rows for the range
    Cut,       // the row limit was reached; the rest was not read
    Dropped,   // the connection closed before the last part
    Malformed, // a part could not be read
};
