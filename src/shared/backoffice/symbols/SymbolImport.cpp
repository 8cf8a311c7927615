/*
 * Holds one import file through check, dry run and hand-out; the held text and the taken flag
 * decide which calls still have an effect.
 */
#include "shared/backoffice/symbols/SymbolImport.h"

namespace ondel::backoffice {

SymbolCsv::FileCheck SymbolImport::Load(const QString& text) {
    const SymbolCsv::FileCheck check = SymbolCsv::CheckFile(text);
    _text = check.Error.isEmpty() ? std::optional<QString>(text) : std::nullopt;
    _preview.reset();
    _applied.reset();
    _sent.clear();
    _taken = false;
    return check;
}

void SymbolImport::Previewed(const ImportPreview& answer) {
    // A dry run answer that arrives after the text was taken is dropped, leaving the preview
    // unchanged.
    if (_text && !_taken)
        _preview = answer.MatchedTo(*_text);
}

std::optional<QString> SymbolImport::TakeForApply() {
    if (!_text || !_preview || _taken)
        return std::nullopt;
    _taken = true;
    _sent = *_text;
    return _sent;
}

}  // namespace ondel::backoffice
