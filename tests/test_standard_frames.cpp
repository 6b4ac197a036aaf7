// Client frames R, P, C, O and S byte for byte, and the envelope rules.
#include "GoldenFrames.h"
#include "wire/FrameFormat.h"
#include "wire/StandardFrames.h"

#include <QTest>

namespace {

const QString ClientId = QStringLiteral("DESK01");
const QString ListVersion = QStringLiteral("017");

} // namespace

class TestStandardFrames : public QObject {
    Q_OBJECT

private:
    FrameBuffer m_buffer;

    // Takes only the first SendLength bytes, so whatever lies past the frame in SendBuffer is left
    // out of each comparison; signOnFrameR checks that tail on its own.
    QByteArray sentBytes() const
    {
        return QByteArray(m_buffer.SendBuffer.data(), m_buffer.SendLength);
    }
    // Turns the QString into the fixed 12-byte array that buildFollowUpFrame takes; the
    // value-initialised array keeps zeros after a shorter field, e.g. "DESK01" gives six letters
    // then six zero bytes.
    static std::array<char, 12> clientIdBytes(const QString &clientId)
    {
        const QByteArray field = FrameFormat::clientIdField(clientId);
        std::array<char, 12> bytes{};
        std::copy(field.cbegin(), field.cend(), bytes.begin());
        return bytes;
    }

private Q_SLOTS:
    // A fresh buffer for every test, so neither bytes nor a length left by one test's frame can
    // affect the next comparison.
    void init() { m_buffer = FrameBuffer(); }

    void standardRequests_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<QByteArray>("expected");
        // clang-format off
        QTest::newRow("P") << 'P' << GoldenFrames::P;
        QTest::newRow("C") << 'C' << GoldenFrames::C;
        QTest::newRow("O") << 'O' << GoldenFrames::O;
        // clang-format on
    }
    void standardRequests()
    {
        QFETCH(char, type);
        QFETCH(QByteArray, expected);
        StandardFrames::buildRequest(m_buffer, ClientId, ListVersion, type);
        // Comparing hex with spaces makes a failure show which byte differs instead of two raw
        // binary strings.
        QCOMPARE(sentBytes().toHex(' '), expected.toHex(' '));
    }

    void signOnFrameR()
    {
        m_buffer.SendBuffer.fill('x'); // leftovers of an earlier frame do not leak into R
        StandardFrames::buildRegistration(m_buffer, ClientId, ListVersion, '0');
        // R is one byte longer than the 25-byte P, C and O requests, and the byte after it must be
        // zero despite the 'x' fill, so the builder ends the frame instead of leaving old bytes
        // behind it.
        QCOMPARE(m_buffer.SendLength, 26);
        QCOMPARE(sentBytes().toHex(' '), GoldenFrames::R.toHex(' '));
        QCOMPARE(m_buffer.SendBuffer[26], '\0');
    }

    void followUpFrameS()
    {
        // S takes the client id as prepared bytes rather than a QString, so the 12-byte field is
        // formed here first.
        StandardFrames::buildFollowUpFrame(m_buffer, clientIdBytes(ClientId));
        QCOMPARE(sentBytes().toHex(' '), GoldenFrames::S.toHex(' '));
    }

    void versionIsCutOrZeroFilled_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("field");
        // clang-format off
        QTest::newRow("three digits") << QStringLiteral("120")   << QByteArray("120");
        QTest::newRow("short")        << QStringLiteral("7")     << QByteArray("7\0\0", 3);
        QTest::newRow("empty table")  << QString()               << QByteArray(3, '\0');
        QTest::newRow("long")         << QStringLiteral("12345") << QByteArray("123");
        // clang-format on
    }
    // Offsets 19 to 21 hold the version: a shorter value is padded with zero bytes, a longer one
    // keeps its first three characters, and the frame stays 25 bytes in every row.
    void versionIsCutOrZeroFilled()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, field);
        StandardFrames::buildRequest(m_buffer, ClientId, version, 'P');
        QCOMPARE(sentBytes().mid(19, 3), field);
        QCOMPARE(m_buffer.SendLength, 25);
    }

    void clientIdField_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QByteArray>("field");
        // clang-format off
        QTest::newRow("short")           << QStringLiteral("DESK01")          << QByteArray("DESK01\0\0\0\0\0\0", 12);
        QTest::newRow("twelve fills it") << QStringLiteral("ABCDEFGHIJKL")    << QByteArray("ABCDEFGHIJKL");
        QTest::newRow("longer is cut")   << QStringLiteral("ABCDEFGHIJKLMNO") << QByteArray("ABCDEFGHIJKL");
        QTest::newRow("empty")           << QString()                         << QByteArray(12, '\0');
        // clang-format on
    }
    void clientIdField()
    {
        QFETCH(QString, clientId);
        QFETCH(QByteArray, field);
        StandardFrames::buildRequest(m_buffer, clientId, ListVersion, 'P');
        // The client id sits at offsets 6 to 17 with the type letter right after it at 18, in both
        // P and S, so the same cut and zero-fill rules hold for both builders.
        QCOMPARE(sentBytes().mid(6, 12), field);
        QCOMPARE(sentBytes().at(18), 'P');
        QCOMPARE(m_buffer.SendLength, 25);

        StandardFrames::buildFollowUpFrame(m_buffer, clientIdBytes(clientId));
        QCOMPARE(sentBytes().mid(6, 12), field);
        QCOMPARE(sentBytes().at(18), 'S');
    }

    void checksumWraps()
    {
        const QByteArray bytes(300, static_cast<char>(0xFF)); // 76500 = 0x12AD4
        // 76500 does not fit in 16 bits, so the checksum keeps only the low 16 bits, 0x2AD4, and
        // drops the carry.
        QCOMPARE(FrameFormat::checksum(bytes), std::uint16_t(0x2AD4));
        char buffer[303] = {};
        std::copy(bytes.cbegin(), bytes.cend(), buffer);
        // After the 300 data bytes the checksum is written high byte first, 0x2A then 0xD4,
        // followed by 0x02; the buffer has exactly three spare bytes for this.
        FrameFormat::AppendChecksum(buffer, 300);
        QCOMPARE(QByteArray(buffer + 300, 3), QByteArray::fromHex("2AD402"));
    }

    void wholeFrameSharesTheEnvelope()
    {
        // The simulator's answers use the same builder as the client's requests.
        StandardFrames::buildRequest(m_buffer, ClientId, ListVersion, 'P');
        // A request frame is therefore nothing but header, client id field, type and version
        // joined by buildFrame.
        QCOMPARE(FrameFormat::buildFrame(FrameFormat::StandardHeader,
                                         FrameFormat::clientIdField(ClientId), 'P', "017"),
                 sentBytes());
    }
};

QTEST_GUILESS_MAIN(TestStandardFrames)
#include "test_standard_frames.moc"
