#pragma once

// How a report answer ended: all its parts came (Done), it had no rows
// (Empty), it was cut at the row limit (Cut), its connection closed before
// the last part (Dropped), or its frames could not be read (Malformed).
enum class ReportEnd { Done, Empty, Cut, Dropped, Malformed };
