#pragma once

// The type byte at offset 18: upper case for the client's requests, lower
// case for the server's answers.
namespace FrameType {

// Client frames.
inline constexpr char Page = 'A';
inline constexpr char CannedRequest = 'C';
inline constexpr char ReportQuery = 'H';
inline constexpr char OffLine = 'O';
inline constexpr char ListRequest = 'P';
inline constexpr char Registration = 'R';
inline constexpr char FollowUp = 'S';

// Server frames.
inline constexpr char ListVersionNotice = 'a';
inline constexpr char Canned = 'c';
inline constexpr char Report = 'h';
inline constexpr char CloseGrant = 'o';
inline constexpr char Lists = 'p';
inline constexpr char RegistrationResult = 'r';
inline constexpr char TransmissionResult = 's';

// The flag of frame R: a new client ID, or the one already registered.
inline constexpr char RegistrationNew = '1';
inline constexpr char RegistrationExisting = '0';

// The result byte of r.
inline constexpr char RegistrationRefused = '0';
inline constexpr char RegistrationAccepted = '1';
inline constexpr char RegistrationFull = '2'; // the server has no room for another client

// The status byte of a: the lists changed (the page is not sent), or the
// server asks for the lists to be fetched.
inline constexpr char NoticeListsChanged = '1';
inline constexpr char NoticeListsRequested = '2';

// The result byte of o.
inline constexpr char Granted = '1';

} // namespace FrameType
