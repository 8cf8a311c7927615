#pragma once

#include "shared/backoffice/symbols/ImportPreview.h"
#include "shared/backoffice/symbols/SymbolCsv.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The two steps of a symbol import: the checked file goes out as a dry run, and only the text that was
// previewed goes out for real, once. Loading another file starts over.
class SymbolImport {
public:
    // Checks the file; a file that passes becomes the text of the dry run.
    SymbolCsv::FileCheck Load(const QString& text);
    // The text to send as the dry run; none before a file passed the check.
    std::optional<QString> DryRunText() const { return _text; }
    // The dry run's answer, laid over the file's data lines.
    void Previewed(const ImportPreview& answer);
    const std::optional<ImportPreview>& Preview() const { return _preview; }
    // The previewed text for the real import: handed out once, and only after a preview of that text.
    std::optional<QString> TakeForApply();
    // The real import's answer, laid over the same lines.
    void Applied(const ImportPreview& answer) { _applied = answer.MatchedTo(_sent); }
    const std::optional<ImportPreview>& Result() const { return _applied; }

private:
    std::optional<QString> _text;
    std::optional<ImportPreview> _preview;
    std::optional<ImportPreview> _applied;
    QString _sent;
    bool _taken = false;
};

}  // namespace ondel::backoffice
