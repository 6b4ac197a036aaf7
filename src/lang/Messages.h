#pragma once

#include <QString>
#include <QStringView>

#include <array>

// A text shown to the operator: its key in the language file and the English
// text used when the file has none.
struct Message {
    QStringView key;
    QStringView defaultText;

    QString keyString() const { return key.toString(); }
    QString defaultString() const { return defaultText.toString(); }
};

// Every message the client shows, in one place. The keys are the language
// file's; "\n" in a default is a line break in the message box.
namespace Messages {

inline constexpr Message Msg01{u"Msg01", u"Recipients List can not empty!"};
inline constexpr Message Msg02{u"Msg02", u"Message can not empty!"};
inline constexpr Message Msg03{u"Msg03", u"Version update Success!"};
inline constexpr Message Msg04{u"Msg04", u"Version update. Please select again!"};
inline constexpr Message Msg05{u"Msg05", u"Version update. Please select again!"};
inline constexpr Message Msg06{u"Msg06", u"Register Success!"};
inline constexpr Message Msg07{u"Msg07",
                               u"The Client ID has been used. Please use another Client ID!"};
inline constexpr Message Msg08{u"Msg08", u"System reached the maximum number, please log later!"};
inline constexpr Message Msg09{u"Msg09", u"The socket received an error message that does not fit "
                                         u"\ninto any of the following categories."};
inline constexpr Message Msg10{
    u"Msg10", u"An error occurred when trying to write to the socket \nconnection."};
inline constexpr Message Msg11{
    u"Msg11", u"An error occurred when trying to read from the socket \nconnection."};
inline constexpr Message Msg12{
    u"Msg12", u"A connection request that was already accepted could not \nbe completed."};
inline constexpr Message Msg13{u"Msg13", u"An error occurred when trying to close a connection."};
inline constexpr Message Msg14{
    u"Msg14", u"A problem occurred when trying to accept a client \nconnection request."};
inline constexpr Message Msg15{u"Msg15", u"Unknow error."};
inline constexpr Message Msg16{u"Msg16", u"Ending date must be later than starting date."};
inline constexpr Message Msg17{u"Msg17", u"Data latest three months is traceable."};
inline constexpr Message Msg18{u"Msg18", u"Please input Server IP."};
inline constexpr Message Msg19{u"Msg19", u"Please input Server Port."};
inline constexpr Message Msg20{u"Msg20", u"Please input Client ID."};
// %1: the recipient-list entry that has no usable serial number.
inline constexpr Message Msg21{u"Msg21", u"The page was not sent: \"%1\" has no valid entry in the "
                                         u"recipient lists. Please remove it or update the lists."};
inline constexpr Message Msg22{u"Msg22", u"The page was not sent: it has too many recipients for "
                                         u"one page. Please remove some, or tick \"All\"."};
inline constexpr Message Msg27{u"Msg27",
                               u"DefLang.dat cannot be read: the language file was not changed."};
inline constexpr Message Msg23{u"Msg23", u"Server Port must be a whole number from 1 to 65535."};
inline constexpr Message Msg62{u"Msg62", u"Open Error !"};

// A server that answers the client's own follow-up requests over and over.
inline constexpr Message Msg24{
    u"Msg24", u"The server keeps asking for the same request. Stopped; please try again."};
// %1: the number of rows kept.
inline constexpr Message Msg25{u"Msg25",
                               u"The report was cut at %1 rows. Please query a shorter period."};
// %1: the number of rows that arrived.
inline constexpr Message Msg26{u"Msg26", u"The report is incomplete: only %1 rows arrived."};
// %1: the working directory.
inline constexpr Message Msg28{u"Msg28", u"The directory %1 is in use by another running client."};
// %1: the number of rows kept.
inline constexpr Message Msg40{u"Msg40", u"The report is malformed: the server started it again "
                                         u"after %1 rows. The rows that arrived are kept."};
// %1: the language file's path, %2: why it cannot be used.
inline constexpr Message Msg41{u"Msg41", u"The language file %1 cannot be used: %2. The English "
                                         u"texts are shown."};
// %1: the language file's path, %2: its backup's.
inline constexpr Message Msg42{u"Msg42",
                               u"The language file %1 was missing and has been restored from %2."};
// %1: the working directory, %2: why it cannot be used.
inline constexpr Message Msg43{u"Msg43", u"The directory %1 cannot be used: %2"};
// %1: the length of the server address.
inline constexpr Message Msg44{u"Msg44", u"The server address is too long (%1 characters; at most "
                                         u"255). Nothing was sent."};

// The link state panel of the status bar.
inline constexpr Message Msg29{u"Msg29", u"Idle"};
inline constexpr Message Msg30{u"Msg30", u"Connecting…"};
inline constexpr Message Msg31{u"Msg31", u"Waiting…"};
inline constexpr Message Msg32{u"Msg32", u"Unreachable"};
// After a page the server took with no failed transmission, until the next request.
inline constexpr Message Msg45{u"Msg45", u"Sent"};
// The end of the wait after Register or Version Update without an answer.
inline constexpr Message Msg33{u"Msg33",
                               u"No answer from the server in 30 seconds. You can try again."};
// The report panel's row count (%1), while an answer streams in, and for an empty answer.
inline constexpr Message Msg34{u"Msg34", u"%1 rows"};
inline constexpr Message Msg35{u"Msg35", u"Querying… %1 rows"};
inline constexpr Message Msg36{u"Msg36", u"No pages in this period."};
// The export: %1 rows written to the file %2; the file %1 not written for the reason %2.
inline constexpr Message Msg37{u"Msg37", u"%1 rows exported to %2."};
inline constexpr Message Msg38{u"Msg38", u"%1 cannot be written: %2"};
inline constexpr Message Msg39{u"Msg39", u"CSV files (*.csv)"};
// What a screen reader reads for the report's title %1 the rows are sorted by.
inline constexpr Message Msg46{u"Msg46", u"%1, sorted ascending"};
inline constexpr Message Msg47{u"Msg47", u"%1, sorted descending"};

// The page command (quorvel-page): one line on standard error each.
inline constexpr Message Page01{
    u"Page01", u"This client is not registered: register it in the window or with --register."};
// %1: the data directory.
inline constexpr Message Page02{u"Page02",
                                u"The directory %1 is in use by a client that does not answer."};
inline constexpr Message Page03{
    u"Page03",
    u"The server refused the sign-on (r \"0\"): this client ID is not registered there."};
inline constexpr Message Page04{
    u"Page04", u"The server refused the sign-on (r \"2\"): it serves no more clients."};
// %1: address and port.
inline constexpr Message Page05{u"Page05", u"The server %1 cannot be reached."};
// %1: seconds.
inline constexpr Message Page06{u"Page06", u"No answer from the server within %1 seconds."};
inline constexpr Message Page07{u"Page07",
                                u"The lists were out of date again after they were fetched "
                                u"anew; nothing was paged. Please run again."};
// %1: the number of failed transmissions.
inline constexpr Message Page08{u"Page08", u"The server reported %1 failed transmissions."};
inline constexpr Message Page09{u"Page09", u"No recipient: name one with --to, --group or --all."};
// %1: the name given, %2: the nearest stored names.
inline constexpr Message Page10{u"Page10", u"No stored recipient is named \"%1\". Nearest: %2"};
inline constexpr Message Page11{u"Page11", u"No stored group is named \"%1\". Nearest: %2"};
inline constexpr Message Page12{u"Page12", u"The message is empty."};
// %1: the message's length.
inline constexpr Message Page13{
    u"Page13", u"The message has %1 characters, more than 256: shorten it or use --truncate."};
// %1: the message as it is sent.
inline constexpr Message Page14{u"Page14", u"The message was changed to what a page can carry: %1"};
inline constexpr Message Page15{u"Page15", u"The sender's name has more than 12 characters."};
inline constexpr Message Page16{u"Page16", u"The page was sent."};
// In the window's status panel.
inline constexpr Message Page17{u"Page17", u"A page from a script was sent."};
inline constexpr Message Page18{u"Page18", u"The report did not arrive whole."};
// A name was looked up in a list not fetched yet.
inline constexpr Message Page19{
    u"Page19", u"The stored recipients list is empty: fetch it with --update-lists."};
inline constexpr Message Page20{u"Page20",
                                u"The stored groups list is empty: fetch it with --update-lists."};
// %1: the sender as it is sent.
inline constexpr Message Page21{u"Page21", u"The sender was changed to what a page can carry: %1"};
// %1: the number of characters cut.
inline constexpr Message Page22{
    u"Page22", u"%1 characters were cut from the end of the message (--truncate)."};
// %1: the data directory, %2: seconds.
inline constexpr Message Page23{
    u"Page23", u"Other calls kept the directory %1 busy for %2 seconds; nothing was sent."};
// %1: the stored client ID, %2: its server.
inline constexpr Message Page24{
    u"Page24", u"This data directory is registered already (%1 with %2); nothing was changed."};
inline constexpr Message Page25{u"Page25",
                                u"Registered as %1 with the server %2; the lists were fetched."};
// %1: the socket's path, %2: the user whose program listens on it.
inline constexpr Message Page26{u"Page26", u"The socket %1 belongs to a program of another user "
                                           u"(%2), not to your client; nothing was sent."};
// %1: seconds, %2: the database's own words.
inline constexpr Message Page27{u"Page27", u"Another program held the database, so the lists "
                                           u"could not be stored within %1 seconds: %2"};
// %1: the most bytes a frame may have.
inline constexpr Message Msg48{u"Msg48", u"The server sent a frame too long to be read (more than "
                                         u"%1 bytes); it was dropped."};

// The product title: window titles and every message box's title.
inline constexpr Message ProductTitle{u"AboutBox_ProductName", u"Quorvel Client"};

// Every message key, for checks that the language file holds them all.
inline constexpr std::array All{
    Msg01,  Msg02,  Msg03,  Msg04,  Msg05,  Msg06,  Msg07,  Msg08,  Msg09,  Msg10,  Msg11,
    Msg12,  Msg13,  Msg14,  Msg15,  Msg16,  Msg17,  Msg18,  Msg19,  Msg20,  Msg21,  Msg22,
    Msg23,  Msg24,  Msg25,  Msg26,  Msg27,  Msg28,  Msg29,  Msg30,  Msg31,  Msg32,  Msg33,
    Msg34,  Msg35,  Msg36,  Msg37,  Msg38,  Msg39,  Msg40,  Msg41,  Msg42,  Msg43,  Msg44,
    Msg45,  Msg46,  Msg47,  Msg48,  Msg62,  Page01, Page02, Page03, Page04, Page05, Page06,
    Page07, Page08, Page09, Page10, Page11, Page12, Page13, Page14, Page15, Page16, Page17,
    Page18, Page19, Page20, Page21, Page22, Page23, Page24, Page25, Page26, Page27};

} // namespace Messages
