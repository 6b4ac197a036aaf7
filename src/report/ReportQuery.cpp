/*
 * Checks a report's date range and builds the report query frame. rangeProblem measures the range
 * in wall-clock days and refuses an end before the start or a span past the month limit.
 * buildReportQuery writes the envelope, a fixed-width body holding the two days with their times,
 * and the frame's close into the buffer.
 */
#include "report/ReportQuery.h"

#include "wire/FrameFormat.h"
#include "wire/FrameType.h"

#include <QByteArray>

#include <cmath>

namespace ReportQuery {

namespace {

// Days between two wall-clock times, fractions included; the clock change
// of a summer-time day does not count.
double daysBetween(const QDateTime &from, const QDateTime &to)
{
    constexpr double MillisecondsPerDay = 24.0 * 60 * 60 * 1000;
    // The whole days come from the dates and the part day from the times of day, so an offset
    // change between them plays no part; from 18:00 one day to 06:00 two days later is 2 + (-12 h
    // / 24 h) = 1.5.
    return static_cast<double>(from.date().daysTo(to.date())) +
           from.time().msecsTo(to.time()) / MillisecondsPerDay;
}

} // namespace

std::optional<Message> rangeProblem(const QDateTime &start, const QDateTime &end)
{
    const double days = daysBetween(start, end);
    if (days < 0)
        return Messages::Msg16;
    // The floor lets a range run to just under four months: 121 days gives 3.975, floor 3,
    // allowed; 121.75 days gives exactly 4, refused.
    if (std::floor(days / DaysPerMonth) > MostMonths)
        return Messages::Msg17;
    return std::nullopt;
}

void buildReportQuery(FrameBuffer &buffer, const std::array<char, 12> &clientIdBytes,
                      const QDate &start, const QDate &end)
{
    buffer.clearSendBuffer();
    char *bytes = buffer.SendBuffer.data();
    const int bodyStart = FrameFormat::writeEnvelope(
        bytes, FrameFormat::ContentHeader,
        QByteArrayView(clientIdBytes.data(), FrameFormat::ClientIdSize), FrameType::ReportQuery);
    // Twenty-five characters: "0", the start day as yyyyMMdd, "0100", the end day as yyyyMMdd,
    // then "2359".
    const QByteArray body = "0" + start.toString(u"yyyyMMdd").toLatin1() + "0100" +
                            end.toString(u"yyyyMMdd").toLatin1() + "2359";
    std::copy(body.cbegin(), body.cend(), bytes + bodyStart);
    buffer.SendLength = FrameFormat::closeFrame(bytes, bodyStart + static_cast<int>(body.size()));
}

} // namespace ReportQuery
