#pragma once

// The server's answer a to a page.
enum class PageAnswer {
    Accepted,
    ListsOutOfDate, // the page went out with lists older than the server's
};
