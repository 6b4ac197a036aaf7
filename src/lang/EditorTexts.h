#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The files the editor's Load… and Save as… exchange texts with.
namespace LangFiles {
inline const QString Filter = QStringLiteral("Lang files (*.lang)");
inline const QString Suffix = QStringLiteral("lang");
} // namespace LangFiles

// One row of the UI text editor: a key of the language sections, its English
// text and its text in the language being edited.
struct TextRow {
    QString key;
    QString english;
    QString current;

    bool operator==(const TextRow &) const = default;
};

// The editor's own captions in one language.
struct EditorTexts {
    QString caption;
    std::array<QString, 4> headers; // No, Command, Original, Current
    QString load;
    QString apply;
    QString save;
    QString loadDefault;
};

// What Load… made of the editor's rows: the rows with the file's texts
// (nothing when there was no file), and whether they were stored in the
// language file.
struct EditorLoad {
    std::optional<QList<TextRow>> rows;
    bool stored = false;
};
