// Composing and sending a page without windows: the recipient list, the
// rules of the memo and the sender field, frame A byte for byte, and the
// checks and refusals of sending, read back from the frame buffer.
#include "GoldenFrames.h"
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "SessionProbe.h"
#include "WorkingDirectory.h"
#include "lang/Notifier.h"
#include "link/ServerLink.h"
#include "paging/AlertText.h"
#include "paging/ComposeKeys.h"
#include "paging/MessageText.h"
#include "paging/PageFrame.h"
#include "paging/PageSender.h"
#include "paging/RecipientList.h"
#include "paging/ScriptPage.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"
#include "wire/FrameFormat.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Key = ComposeKeys::Key;
using Verdict = ComposeKeys::Verdict;
using Outcome = PageSender::Outcome;

// Registering these types lets them travel in QVariant, which QTest data columns and QSignalSpy
// arguments need before QFETCH or value<RecipientEntry>() can read them back.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(RecipientEntry)

namespace {

// Client ID used in every expected frame's client-id field; sendsPages passes it to drafts padded
// as " DESK01 ", and its "blank sender" row expects it trimmed in the page text.
const QString ClientId = u"DESK01"_s;

// Builds a person entry, compared by text and kind against what the list and drafts hold.
RecipientEntry person(const QString &name)
{
    return {name, RecipientKind::Person};
}

// Builds a group entry; a group and a person with the same text are distinct entries.
RecipientEntry group(const QString &name)
{
    return {name, RecipientKind::Group};
}

// Frame A put together from the envelope up, independently of the page builder.
QByteArray pageFrame(const QByteArray &slots, const QByteArray &text)
{
    // The body opens with "0" and the three-character list version "017" that Sending stores, so
    // the slots start at frame offset 23; the slots run on without separators, 0xFE comes before
    // the page text and 0xFF after it.
    const QByteArray body = "0017" + slots + "\xFE" + text + "\xFF";
    // The envelope is left to FrameFormat::buildFrame, so these expected frames check only the
    // body the page builder writes.
    return FrameFormat::buildFrame(FrameFormat::ContentHeader, FrameFormat::clientIdField(ClientId),
                                   'A', body);
}

// Copies only the first SendLength bytes, so a frame that was never built reads back as empty.
QByteArray sentFrame(const ClientState &state)
{
    return QByteArray(state.SendBuffer.data(), state.SendLength);
}

// A started session whose store holds a few lists; no server is configured,
// so a page that passes its checks is built in the frame buffer and goes nowhere.
struct Sending {
    // Each test builds its own Sending, so no store contents, buffer or recorded messages carry
    // over between rows.
    Sending()
    {
        // The messenger and clock are passed by reference, so the members declared before session
        // must outlive it; declaration order destroys session first.
        session = std::make_unique<ClientSession>(messenger, clock,
                                                  ClientSession::Options{.discoveryPort = 0});
        session->start(directory.path());
        ClientStore &store = SessionProbe::store(*session);
        // This is the version the built frames carry in their body, as "0017".
        store.setListVersion(u"017"_s);
        // The serial "12" is shorter than four characters, "Both" also exists as a group with
        // another serial, and "O'Brien" carries a quote; the send tests lean on each of these.
        store.replaceRecipients({{u"0012"_s, u"Ann"_s},
                                 {u"0013"_s, u"O'Brien"_s},
                                 {u"0099"_s, u"Both"_s},
                                 {u"12"_s, u"Short"_s}});
        // Groups have a table of their own, so "Both" resolves to G002 or 0099 depending on the
        // entry's kind.
        store.replaceGroups({{u"G001"_s, u"Night shift"_s}, {u"G002"_s, u"Both"_s}});
        // Frames built by the session take their client-id field from here, not from the draft's
        // clientId.
        SessionProbe::state(*session).setClientIdBytes(ClientId);
        // As after the start-up language step has chosen English.
        SessionProbe::state(*session).ProductTitle = u"Quorvel Client"_s;
    }

    // Runs the session's checks and, when they pass, builds the frame into the session state's
    // buffer.
    Outcome send(const PageDraft &draft) { return session->sendPage(draft); }
    // Gives tests write access, as sendsPages does to set FromWord before sending.
    ClientState &state() { return SessionProbe::state(*session); }

    WorkingDirectory directory;
    RecordingMessenger messenger;
    ManualClock clock;
    std::unique_ptr<ClientSession> session;
};

// The catalogue's English texts, and nothing shown.
struct EnglishTexts final : Notifier {
    // Returning the catalogue's default string keeps problem texts in English, so rows can match
    // parts of them.
    QString langText(const Message &message) const override { return message.defaultString(); }
    void showMessage(const Message &) override {}
    void showError(const QString &) override {}
};

} // namespace

// Each slot ending in _data supplies rows that QTest runs through the slot of the same name
// without the suffix.
class TestPaging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recipientListKeepsPairsUniqueInOrder();
    void removingKeepsKindsLineForLine();

    void memoAcceptsEdits_data();
    void memoAcceptsEdits();
    void alertTextsAsPagesCarryThem_data();
    void alertTextsAsPagesCarryThem();
    void senderKeys_data();
    void senderKeys();
    void memoKeys();
    void scriptPageDraft_data();
    void scriptPageDraft();

    void pageFrameBytes_data();
    void pageFrameBytes();
    void frameMustFitTheSendBuffer();
    void shortListVersionIsPadded();

    void checksComeFirst_data();
    void checksComeFirst();
    void sendsPages_data();
    void sendsPages();
    void entryWithoutUsableSerialIsRefused_data();
    void entryWithoutUsableSerialIsRefused();
    void tooManyRecipientsAreRefused();
    void withoutServerNothingIsSentOrShown();
};

void TestPaging::recipientListKeepsPairsUniqueInOrder()
{
    // Entries are unique as (text, kind) pairs and compared case-sensitively, so "Ann" may appear
    // once as a person and once as a group, and "ann" is new.
    RecipientList list;
    // The spy records only accepted additions; refused duplicates must emit nothing.
    QSignalSpy appended(&list, &RecipientList::entryAppended);
    QVERIFY(list.add(u"Ann"_s, RecipientKind::Person));
    QVERIFY(!list.add(u"Ann"_s, RecipientKind::Person));
    QVERIFY(list.add(u"Ann"_s, RecipientKind::Group));
    QVERIFY(list.add(u"ann"_s, RecipientKind::Person));
    QVERIFY(!list.add(u"Ann"_s, RecipientKind::Group));
    QVERIFY(list.add(u"Ben"_s, RecipientKind::Person));

    const QList<RecipientEntry> expected = {person(u"Ann"_s), group(u"Ann"_s), person(u"ann"_s),
                                            person(u"Ben"_s)};
    QCOMPARE(list.entries(), expected);
    // Six calls, two of them refused duplicates, give four signals.
    QCOMPARE(appended.size(), 4);
    QCOMPARE(appended.last().at(0).value<RecipientEntry>(), person(u"Ben"_s));
}

void TestPaging::removingKeepsKindsLineForLine()
{
    RecipientList list;
    // Alternating kinds make a removal that shifted texts without their kinds visible in the
    // comparison.
    for (const RecipientEntry &entry :
         {person(u"A"_s), group(u"B"_s), person(u"C"_s), group(u"D"_s), person(u"E"_s)})
        list.add(entry.text, entry.kind);
    QSignalSpy removed(&list, &RecipientList::entryRemoved);
    QSignalSpy cleared(&list, &RecipientList::cleared);

    // Removing index 2 drops person C; D and E move up and keep their own kinds.
    list.removeAt(2);
    // Out-of-range indices, negative or equal to the size after the first removal, are ignored and
    // emit no signal.
    list.removeAt(-1); // no line selected
    list.removeAt(4);  // past the end
    const QList<RecipientEntry> expected = {person(u"A"_s), group(u"B"_s), group(u"D"_s),
                                            person(u"E"_s)};
    QCOMPARE(list.entries(), expected);
    QCOMPARE(removed.size(), 1);
    // entryRemoved carries the index the entry had before it was removed.
    QCOMPARE(removed.first().at(0).value<qsizetype>(), 2);

    list.clear();
    // Clearing an already empty list still emits cleared, so two calls give two signals.
    list.clear();
    QVERIFY(list.isEmpty());
    QCOMPARE(cleared.size(), 2);
}

void TestPaging::memoAcceptsEdits_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("cursor");

    // Exactly 256 characters, the memo's limit, so any further insertion overflows.
    const QString full = QString(128, u'a') + QString(128, u'z');
    // 250 characters, leaving room for six more.
    const QString tenShort = QString(125, u'a') + QString(125, u'z');
    // clang-format off
    QTest::newRow("paste filtered")            << QString() << u"ab\tc\r\n\u00e9"_s << u"abc"_s << qsizetype(3);
    // 0x7F passes the filter while the control 0x1F does not, so the test pins where the printable
    // range starts.
    QTest::newRow("0x7F kept, 0x1F dropped")   << QString() << u"a\u007f\u001fb"_s << u"a\u007fb"_s << qsizetype(3);
    QTest::newRow("typing")                    << u"ab"_s << u"abc"_s << u"abc"_s << qsizetype(3);
    QTest::newRow("deleting")                  << u"abc"_s << u"ac"_s << u"ac"_s << qsizetype(1);
    // An insertion that finds no room gives back the previous text unchanged, with the cursor
    // where the insertion was made.
    QTest::newRow("typing at the limit")       << full << full + u'x' << full << qsizetype(256);
    QTest::newRow("typing inside at the limit") << full << full.first(128) + u'x' + full.sliced(128) << full << qsizetype(128);
    // Replacing a selected tail leaves 252 characters, within the limit, so the edit stands as
    // made and the cursor ends at 252.
    QTest::newRow("replacing a selection")     << full << full.first(251) + u'x' << full.first(251) + u'x' << qsizetype(252);
    QTest::newRow("paste beyond the limit")    << QString() << QString(300, u'q') << QString(256, u'q') << qsizetype(256);
    // 250 plus 10 inserted is 260; only the first 6 inserted characters fit, the text after the
    // insertion point survives, and the cursor sits at 125 + 6 = 131.
    QTest::newRow("paste inside keeps the tail") << tenShort << tenShort.first(125) + u"0123456789"_s + tenShort.sliced(125)
                                               << tenShort.first(125) + u"012345"_s + tenShort.sliced(125) << qsizetype(131);
    // Setting the whole text filters first and then cuts, so the tab is gone before the 256 are
    // counted.
    QTest::newRow("set whole, filtered and cut") << u"old"_s << u"\t"_s + QString(300, u'n') << QString(256, u'n') << qsizetype(256);
    // clang-format on
}

void TestPaging::memoAcceptsEdits()
{
    QFETCH(QString, previous);
    QFETCH(QString, current);
    QFETCH(QString, text);
    QFETCH(qsizetype, cursor);
    // Works from the text before and after the edit, never from key events, so pastes and typed
    // keys go through the same rules.
    const MessageText::Accepted accepted = MessageText::accept(previous, current);
    QCOMPARE(accepted.text, text);
    QCOMPARE(accepted.cursor, cursor);
}

// Scripts' texts keep their words apart and their letters readable; the
// typed memo above keeps its own rules.
void TestPaging::alertTextsAsPagesCarryThem_data()
{
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("page");
    // clang-format off
    QTest::newRow("LF, CR, CRLF, tab: one blank each") << u"a\nb\rc\r\nd\te"_s << u"a b c d e"_s;
    // Two line breaks give two blanks, not one, so empty lines are not merged.
    QTest::newRow("blank lines stay apart")  << u"a\n\nb"_s << u"a  b"_s;
    // Umlauts become their two-letter forms and the sharp s becomes "ss", so lengths can grow.
    QTest::newRow("German")                  << u"St\u00f6rung \u00c4rger \u00fcber Stra\u00dfe"_s << u"Stoerung Aerger ueber Strasse"_s;
    QTest::newRow("accents, euro, dashes")   << u"Caf\u00e9 na\u00efve 5 \u20ac \u2013 \u201cq\u201d \u2026"_s << u"Cafe naive 5 EUR - \"q\" ..."_s;
    QTest::newRow("other scripts spelled")   << u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"_s << u"Ellada"_s;
    // Characters with no spelling vanish without a replacement, so the blanks around them both
    // stay.
    QTest::newRow("no spelling: left out")   << u"ok \u2713\U0001F525 done"_s << u"ok  done"_s;
    // Control characters, NUL among them, are removed rather than turned into blanks.
    QTest::newRow("controls left out")       << u"a\u0007b\u0000c"_s << u"abc"_s;
    QTest::newRow("ASCII as it is")          << u"PROBLEM: disk 95% ~ {x}"_s << u"PROBLEM: disk 95% ~ {x}"_s;
    // clang-format on
}

void TestPaging::alertTextsAsPagesCarryThem()
{
    QFETCH(QString, alert);
    QFETCH(QString, page);
    QCOMPARE(AlertText::toPageText(alert), page);
}

void TestPaging::senderKeys_data()
{
    QTest::addColumn<Key>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Verdict>("verdict");
    // clang-format off
    QTest::newRow("letter, room left")           << Key::Character << u"ABCDEFGHIJK"_s << Verdict::Pass;
    QTest::newRow("letter, twelve")              << Key::Character << u"ABCDEFGHIJKL"_s << Verdict::Refuse;
    // Trimmed, the text already holds twelve characters, so a further letter is refused even with
    // a leading blank present.
    QTest::newRow("letter, twelve within blanks") << Key::Character << u" ABCDEFGHIJKL"_s << Verdict::Refuse;
    // The trailing blank does not count, so eleven letters still leave room for one more.
    QTest::newRow("eleven and a blank")          << Key::Character << u"ABCDEFGHIJK "_s << Verdict::Pass;
    // Backspace and keys that add no character pass at any length; only adding characters is
    // limited.
    QTest::newRow("backspace, twelve")           << Key::Backspace << u"ABCDEFGHIJKL"_s << Verdict::Pass;
    QTest::newRow("cursor key, twelve")          << Key::Other << u"ABCDEFGHIJKL"_s << Verdict::Pass;
    // Enter never enters the field; it moves on to the next one.
    QTest::newRow("enter")                       << Key::Enter << u"Ann"_s << Verdict::LeaveField;
    // clang-format on
}

void TestPaging::senderKeys()
{
    QFETCH(Key, key);
    QFETCH(QString, text);
    QFETCH(Verdict, verdict);
    QCOMPARE(ComposeKeys::senderKey(key, text), verdict);
}

// The memo passes characters and backspace whatever its length, since MessageText enforces the 256
// limit.
void TestPaging::memoKeys()
{
    QCOMPARE(ComposeKeys::memoKey(Key::Enter), Verdict::LeaveField);
    QCOMPARE(ComposeKeys::memoKey(Key::Character), Verdict::Pass);
    QCOMPARE(ComposeKeys::memoKey(Key::Backspace), Verdict::Pass);
}

// A script's page: names as the stored lists spell them, texts held to the
// rules every page meets, and the first problem in the order a script hears it.
void TestPaging::scriptPageDraft_data()
{
    // The prefix is stripped and sets the entry's group flag in the request loop below.
    QTest::addColumn<QStringList>("names"); // "g:" before a group's
    QTest::addColumn<bool>("everybody");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("message");
    // The check is contains, so a row gives only a distinctive part of the problem text.
    QTest::addColumn<QString>("problem"); // part of it; empty for a draft
    QTest::addColumn<QList<RecipientEntry>>("recipients");
    QTest::addColumn<int>("warnings");
    const QString x256(256, u'x');
    // clang-format off
    QTest::newRow("names as stored, in order")  << QStringList{u"ann"_s, u"g:NIGHT SHIFT"_s} << false << QString() << u"Hi"_s << QString() << QList<RecipientEntry>{person(u"Ann"_s), group(u"Night shift"_s)} << 0;
    // With everybody set, names are not resolved, so an unknown one is no problem and the draft
    // has no recipients.
    QTest::newRow("all: names not looked up")   << QStringList{u"Nobody"_s} << true << QString() << u"Hi"_s << QString() << QList<RecipientEntry>{} << 0;
    QTest::newRow("256 characters fit")         << QStringList{u"Ann"_s} << false << QString() << x256 << QString() << QList<RecipientEntry>{person(u"Ann"_s)} << 0;
    // The spelled-out umlaut turns 256 characters into 257, so the limit is applied after
    // transliteration and also yields one warning.
    QTest::newRow("257 after spelling, warned") << QStringList{u"Ann"_s} << false << QString() << u"\u00e4"_s + x256.left(255) << u"257 characters"_s << QList<RecipientEntry>{} << 1;
    // Twelve characters between blanks fit, and the draft keeps the sender untrimmed, as the
    // sender comparison below shows.
    QTest::newRow("sender of 12 within blanks") << QStringList{u"Ann"_s} << false << u" ABCDEFGHIJKL "_s << u"Hi"_s << QString() << QList<RecipientEntry>{person(u"Ann"_s)} << 0;
    QTest::newRow("sender of 13")               << QStringList{u"Ann"_s} << false << u"ABCDEFGHIJKLM"_s << u"Hi"_s << u"more than 12"_s << QList<RecipientEntry>{} << 0;
    // With no names the recipient problem is reported even though the message is blank too.
    QTest::newRow("no recipient comes first")   << QStringList{} << false << QString() << u" "_s << u"No recipient"_s << QList<RecipientEntry>{} << 0;
    // A blank message is reported before the unknown name is looked up.
    QTest::newRow("texts before names")         << QStringList{u"Nobody"_s} << false << QString() << u" "_s << u"message is empty"_s << QList<RecipientEntry>{} << 0;
    // The first unknown name is reported with the nearest stored name; "Bem" is one letter away
    // from "Ben".
    QTest::newRow("unknown name, nearest said") << QStringList{u"Ann"_s, u"Bem"_s} << false << QString() << u"Hi"_s << u"\"Bem\". Nearest: Ben"_s << QList<RecipientEntry>{} << 0;
    // clang-format on
}

void TestPaging::scriptPageDraft()
{
    QFETCH(QStringList, names);
    QFETCH(bool, everybody);
    QFETCH(QString, sender);
    QFETCH(QString, message);
    QFETCH(QString, problem);
    QFETCH(QList<RecipientEntry>, recipients);
    QFETCH(int, warnings);
    // Names are added in the loop below; the last field is left false in every row.
    ScriptPageRequest request{{}, everybody, sender, message, false};
    for (const QString &name : names)
        request.names.append(
            {name.startsWith(u"g:"_s), name.startsWith(u"g:"_s) ? name.mid(2) : name});
    // Stands in for the store, returning the group or person names for the requested table.
    const auto stored = [](bool groups) {
        return groups ? QStringList{u"Night shift"_s} : QStringList{u"Ann"_s, u"Ben"_s};
    };
    const ScriptPageDraft made = ScriptPage::draft(request, stored, ClientId, EnglishTexts());
    QCOMPARE(made.warnings.size(), warnings);
    if (!problem.isEmpty()) {
        QVERIFY2(made.problem.contains(problem), qPrintable(made.problem));
        QVERIFY(!made.draft);
        return;
    }
    QVERIFY2(made.problem.isEmpty(), qPrintable(made.problem));
    QVERIFY(made.draft);
    QCOMPARE(made.draft->recipients, recipients);
    QCOMPARE(made.draft->everybody, everybody);
    QCOMPARE(made.draft->sender, sender);
    QCOMPARE(made.draft->message, message);
    QCOMPARE(made.draft->clientId, ClientId);
}

void TestPaging::pageFrameBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("slots");
    QTest::addColumn<QByteArray>("expected");
    // clang-format off
    QTest::newRow("one person") << QList<QByteArray>{"0012"} << GoldenFrames::A;
    // The everybody slot replaces every serial; the session's everybody frames carry "999" and a
    // NUL in its place.
    QTest::newRow("everybody")  << QList<QByteArray>{PageFrame::everybodySlot()}
                                << GoldenFrames::hex("03 54 5A 51 56 43 44 45 53 4B 30 31 00 00 00 00 00 00  41 30 30 31 37"
                                                     "39 39 39 00 FE 46 72 6F 6D 20 41 6E 6E 3A 0D 0A 48 69 FF 0A A7 02");
    // clang-format on
}

void TestPaging::pageFrameBytes()
{
    QFETCH(QList<QByteArray>, slots);
    QFETCH(QByteArray, expected);
    FrameBuffer buffer;
    const QString text = PageFrame::pageText(u"From"_s, u"Ann"_s, u"Hi"_s);
    QVERIFY(PageFrame::buildPageFrame(buffer, FrameFormat::clientIdField(ClientId), u"017"_s, slots,
                                      FrameFormat::textToWire(text)));
    // Both rows are 45 bytes because the everybody slot is four bytes, the same as one serial.
    QCOMPARE(buffer.SendLength, 45);
    QCOMPARE(QByteArray(buffer.SendBuffer.data(), buffer.SendLength).toHex(' '),
             expected.toHex(' '));
}

void TestPaging::frameMustFitTheSendBuffer()
{
    const QByteArray field = FrameFormat::clientIdField(ClientId);
    const QList<QByteArray> slots(100, "0012");
    // frameSize(100, 0) is the frame with 100 slots and no text, so this much text makes the frame
    // exactly SendBufferSize long.
    const qsizetype fitting = FrameBuffer::SendBufferSize - PageFrame::frameSize(100, 0);
    FrameBuffer buffer;
    QVERIFY(PageFrame::buildPageFrame(buffer, field, u"017"_s, slots, QByteArray(fitting, 'x')));
    QCOMPARE(buffer.SendLength, FrameBuffer::SendBufferSize);
    // A frame of exactly the buffer's size still ends in the end byte, so no byte is lost at the
    // boundary.
    QCOMPARE(buffer.SendBuffer.back(), FrameFormat::EndByte);

    FrameBuffer untouched;
    // One byte more must be refused before anything is written.
    QVERIFY(!PageFrame::buildPageFrame(untouched, field, u"017"_s, slots,
                                       QByteArray(fitting + 1, 'x')));
    // Length zero and a still-zero first byte show the buffer was left as it was, not half filled.
    QCOMPARE(untouched.SendLength, 0);
    QCOMPARE(untouched.SendBuffer[0], '\0');
}

void TestPaging::shortListVersionIsPadded()
{
    FrameBuffer buffer;
    QVERIFY(PageFrame::buildPageFrame(buffer, FrameFormat::clientIdField(ClientId), QString(),
                                      {"0012"}, "x"));
    // An empty version becomes "0" followed by three NULs, so the slot still starts at offset 23.
    QCOMPARE(QByteArray(buffer.SendBuffer.data() + 19, 8), QByteArray("0\0\0\0"
                                                                      "0012",
                                                                      8));
    // Padding adds no bytes: the size is that of one slot and one text byte.
    QCOMPARE(buffer.SendLength, PageFrame::frameSize(1, 1));
}

void TestPaging::checksComeFirst_data()
{
    QTest::addColumn<QList<RecipientEntry>>("recipients");
    QTest::addColumn<bool>("everybody");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("shown");
    const QString noRecipients = u"Recipients List can not empty!"_s;
    const QString noMessage = u"Message can not empty!"_s;
    const QList<RecipientEntry> ann = {person(u"Ann"_s)};
    // clang-format off
    QTest::newRow("nothing: recipients first") << QList<RecipientEntry>() << false << QString()  << Outcome::NoRecipients << noRecipients;
    QTest::newRow("no recipients")             << QList<RecipientEntry>() << false << u"Hi"_s    << Outcome::NoRecipients << noRecipients;
    QTest::newRow("empty message")             << ann                     << false << QString()  << Outcome::NoMessage    << noMessage;
    // A message of blanks counts as empty, although sent pages keep a message's blanks.
    QTest::newRow("blanks only")               << ann                     << false << u"    "_s  << Outcome::NoMessage    << noMessage;
    // With "All" ticked the empty list is no problem, so the message check is the one that fails.
    QTest::newRow("All, blanks only")          << QList<RecipientEntry>() << true  << u" "_s     << Outcome::NoMessage    << noMessage;
    // clang-format on
}

void TestPaging::checksComeFirst()
{
    QFETCH(QList<RecipientEntry>, recipients);
    QFETCH(bool, everybody);
    QFETCH(QString, message);
    QFETCH(Outcome, outcome);
    QFETCH(QString, shown);
    Sending sending;
    QCOMPARE(sending.send({recipients, everybody, u"Ann"_s, message, ClientId}), outcome);
    // Each refusal shows exactly one message, titled with the product title that Sending set.
    QCOMPARE(sending.messenger.messages.size(), 1);
    QCOMPARE(sending.messenger.lastText(), shown);
    QCOMPARE(sending.messenger.messages.first().title, u"Quorvel Client"_s);
    // A refused send builds no frame.
    QCOMPARE(sending.state().SendLength, 0);
}

void TestPaging::sendsPages_data()
{
    QTest::addColumn<QList<RecipientEntry>>("recipients");
    QTest::addColumn<bool>("everybody");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fromWord");
    QTest::addColumn<QByteArray>("expected");
    const QList<RecipientEntry> none;
    const QList<RecipientEntry> ann = {person(u"Ann"_s)};
    const QList<RecipientEntry> full = {person(u"Ann"_s), group(u"Night shift"_s)};
    // The explicit length keeps the NUL, which a plain literal would drop.
    const QByteArray all("999\0", 4);
    // clang-format off
    QTest::newRow("golden page")              << ann  << false << u"Ann"_s   << u"Hi"_s     << u"From"_s << GoldenFrames::A;
    QTest::newRow("All, empty list")          << none << true  << u"Ann"_s   << u"Hi"_s     << u"From"_s << pageFrame(all, "From Ann:\r\nHi");
    QTest::newRow("All ignores the list")     << full << true  << u"Ann"_s   << u"Hi"_s     << u"From"_s << pageFrame(all, "From Ann:\r\nHi");
    // Slots follow the list's order, each entry resolved in the table for its kind.
    QTest::newRow("list order, both tables")  << full << false << u"Ann"_s   << u"Hi"_s     << u"From"_s << pageFrame("0012G001", "From Ann:\r\nHi");
    // The same name resolves by kind: the group gives G002 and the person 0099.
    QTest::newRow("group and person, one name") << QList<RecipientEntry>{group(u"Both"_s), person(u"Both"_s)} << false << u"Ann"_s << u"Hi"_s << u"From"_s
                                              << pageFrame("G0020099", "From Ann:\r\nHi");
    QTest::newRow("quote in a name")          << QList<RecipientEntry>{person(u"O'Brien"_s)} << false << u"Ann"_s << u"Hi"_s << u"From"_s
                                              << pageFrame("0013", "From Ann:\r\nHi");
    // A blank sender is replaced by the draft's client ID, trimmed of the blanks it was passed
    // with.
    QTest::newRow("blank sender: client ID")  << ann  << false << u"   "_s   << u"Hi"_s     << u"From"_s << pageFrame("0012", "From DESK01:\r\nHi");
    QTest::newRow("sender trimmed")           << ann  << false << u" Ann "_s << u"Hi"_s     << u"From"_s << pageFrame("0012", "From Ann:\r\nHi");
    // The sender is trimmed, but the message goes out with its blanks.
    QTest::newRow("message keeps its blanks") << ann  << false << u"Ann"_s   << u"  Hi  "_s << u"From"_s << pageFrame("0012", "From Ann:\r\n  Hi  ");
    // The word before the sender comes from the session state, as set through FromWord below.
    QTest::newRow("word of the language")     << ann  << false << u"Ann"_s   << u"Hi"_s     << u"Von"_s  << pageFrame("0012", "Von Ann:\r\nHi");
    // clang-format on
}

void TestPaging::sendsPages()
{
    QFETCH(QList<RecipientEntry>, recipients);
    QFETCH(bool, everybody);
    QFETCH(QString, sender);
    QFETCH(QString, message);
    QFETCH(QString, fromWord);
    QFETCH(QByteArray, expected);
    Sending sending;
    sending.state().FromWord = fromWord;
    // The draft's padded client ID reaches only the page text; the frame's client-id field comes
    // from the session state.
    QCOMPARE(sending.send({recipients, everybody, sender, message, u" DESK01 "_s}), Outcome::Sent);
    QCOMPARE(sentFrame(sending.state()).toHex(' '), expected.toHex(' '));
    // A page that is sent shows no message at all.
    QVERIFY(sending.messenger.messages.isEmpty());
}

void TestPaging::entryWithoutUsableSerialIsRefused_data()
{
    QTest::addColumn<QList<RecipientEntry>>("recipients");
    QTest::addColumn<QString>("named");
    // clang-format off
    QTest::newRow("name left the lists")   << QList<RecipientEntry>{person(u"Ann"_s), person(u"Gone"_s)} << u"Gone"_s;
    // The stored serial "12" is shorter than four characters, so this entry is refused although
    // its name is found.
    QTest::newRow("serial cut short")      << QList<RecipientEntry>{person(u"Short"_s), person(u"Ann"_s)} << u"Short"_s;
    // "Ann" exists only as a person, so looking it up as a group finds nothing.
    QTest::newRow("looked up by its kind") << QList<RecipientEntry>{group(u"Ann"_s)} << u"Ann"_s;
    // clang-format on
}

void TestPaging::entryWithoutUsableSerialIsRefused()
{
    QFETCH(QList<RecipientEntry>, recipients);
    QFETCH(QString, named);
    Sending sending;
    QCOMPARE(sending.send({recipients, false, u"Ann"_s, u"Hi"_s, ClientId}), Outcome::Refused);
    QCOMPARE(sending.messenger.messages.size(), 1);
    QCOMPARE(sending.messenger.lastText(),
             u"The page was not sent: \"%1\" has no valid entry in the recipient lists. "
             u"Please remove it or update the lists."_s.arg(named));
    QCOMPARE(sending.state().SendLength, 0);
}

void TestPaging::tooManyRecipientsAreRefused()
{
    // 28 bytes of frame and 16 of text ("From Ann:" CR LF "Hello"): 2037 slots fill 8192 bytes.
    constexpr int Fitting = (FrameBuffer::SendBufferSize - PageFrame::FixedSize - 16) / 4;
    Sending sending;
    QList<ListRecord> records;
    QList<RecipientEntry> recipients;
    // The loop runs to Fitting inclusive, making one recipient more than fits.
    for (int n = 0; n <= Fitting; ++n) {
        // Serials are four zero-padded digits, so n = 7 gives "0007" and every slot stays four
        // bytes.
        records.append({u"%1"_s.arg(n, 4, 10, QLatin1Char('0')), u"R%1"_s.arg(n)});
        recipients.append(person(records.last().name));
    }
    SessionProbe::store(*sending.session).replaceRecipients(records);

    // Too many slots are refused before anything is written, not cut down to those that fit.
    QCOMPARE(sending.send({recipients, false, u"Ann"_s, u"Hello"_s, ClientId}), Outcome::Refused);
    QCOMPARE(sending.messenger.lastText(),
             u"The page was not sent: it has too many recipients for one page. "
             u"Please remove some, or tick \"All\"."_s);
    QCOMPARE(sending.state().SendLength, 0);

    recipients.removeLast();
    // Without the last recipient the frame fills the buffer exactly.
    QCOMPARE(sending.send({recipients, false, u"Ann"_s, u"Hello"_s, ClientId}), Outcome::Sent);
    QCOMPARE(sending.state().SendLength, FrameBuffer::SendBufferSize);
    // Slot i starts at offset 23 + 4 * i, so this reads the last slot written and checks that it
    // is the last recipient's serial.
    QCOMPARE(QByteArray(sending.state().SendBuffer.data() + 23 + 4 * (Fitting - 1), 4),
             records.at(Fitting - 1).serial.toLatin1());
    // The refusal's message is still the only one, since the successful send showed nothing.
    QCOMPARE(sending.messenger.messages.size(), 1);
}

void TestPaging::withoutServerNothingIsSentOrShown()
{
    Sending sending;
    // With no server configured the page counts as sent and no error is shown.
    QCOMPARE(sending.send({{person(u"Ann"_s)}, false, u"Ann"_s, u"Hi"_s, ClientId}), Outcome::Sent);
    QVERIFY(sending.messenger.messages.isEmpty());
    // The link's socket never leaves the unconnected state, so building the page opened no
    // connection.
    QCOMPARE(SessionProbe::link(*sending.session)->socket()->state(),
             QAbstractSocket::UnconnectedState);
    QVERIFY(!SessionProbe::link(*sending.session)->isConnectionOpen());
}

// A GUI-less main gives the test a QCoreApplication; the moc include is needed because a Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestPaging)
#include "test_paging.moc"
