#pragma once

#include <QString>
#include <QStringView>

// Texts as monitoring systems send them, made fit for a page: a plugin's
// output comes with line breaks and tabs, and names, places and currencies
// in letters a page cannot carry. Each line break (LF, CR or CRLF) and tab
// becomes one blank, so words stay apart; letters outside printable ASCII
// are spelled in ASCII (German umlauts as ae, oe, ue, ß as ss, é as e, € as
// EUR); what has no such spelling is left out.
namespace AlertText {

QString toPageText(QStringView text);

} // namespace AlertText
