/*
 * Settles which of two inputs owns the open time text: typing, through TextChanged, or the time
 * found for a price, through PriceChanged. A price change stops the earlier run, raises _seq and,
 * for a positive number, starts a run that waits, looks up and posts its answer to Apply. Apply
 * drops answers with an older number and overwrites typed text only after UseLookupTime asked for
 * it.
 */
#include "shared/backoffice/dealing/ManualOpenTime.h"

#include "shared/trading/quotes/PricingMath.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace ondel::backoffice {

namespace {

QCoro::Task<void> TimerDelay(int ms, std::stop_token) {
    // A cancelled wait still runs out; the run checks its token afterwards.
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

// Free of the field itself: the field may be gone when a wait or the lookup ends.
QCoro::Task<void> LookupRun(QPointer<ManualOpenTime> field, ManualOpenTime::LookupFn lookup, ManualOpenTime::PostFn post,
                            ManualOpenTime::DelayFn delay, int debounceMs, QString price, int seq, std::stop_token cancel,
                            std::function<void(const QString&, int, const std::optional<PriceTimeAnswer>&)> apply) {
    try {
        co_await delay(debounceMs, cancel);
        // Example with a 400 ms debounce: prices typed at 0 and 200 ms start two waits; the first
        // ends at 400, finds itself cancelled and looks nothing up, and the second looks up at
        // 600.
        if (cancel.stop_requested())
            co_return;
        std::optional<PriceTimeAnswer> answer = co_await lookup(price, cancel);
        if (cancel.stop_requested())
            co_return;
        // The post function may run the action later, so the field is tested inside it.
        post([field, apply, price, seq, answer] {
            if (field)
                apply(price, seq, answer);
        });
    } catch (...) {
        // A failed wait or lookup ends the run without effect.
    }
}

}  // namespace

ManualOpenTime::ManualOpenTime(LookupFn lookup, PostFn post, DelayFn delay, int debounceMs, QObject* parent)
    : QObject(parent),
      _lookup(std::move(lookup)),
      _post(post ? std::move(post) : PostFn([](std::function<void()> action) { action(); })),
      _delay(delay ? std::move(delay) : DelayFn(TimerDelay)),
      _debounceMs(debounceMs) {}

ManualOpenTime::~ManualOpenTime() {
    if (_cts)
        _cts->request_stop();
}

bool ManualOpenTime::CanUseLookup() const {
    // AnswerIsCurrent must come before the dereference, as it proves At is set. Texts are
    // compared, not times: "2026-10-29 14:05:00" differs from "29 Oct 2026 14:05:00".
    return _edited && AnswerIsCurrent() && OpenTimeText::Show(*_answer->At) != _text;
}

QString ManualOpenTime::Source() const {
    if (_edited)
        return QStringLiteral("edited");
    if (!_note.isEmpty() || (_answer && _answer->Found()))
        return QStringLiteral("price-lookup");
    return {};
}

void ManualOpenTime::SetProgrammatic(const QString& text) {
    // Remembered so that an input box echoing this text back through TextChanged is not taken for
    // typing.
    _programmatic = text;
    _text = text;
    emit Changed();
}

void ManualOpenTime::TextChanged(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    if (text != _programmatic) {
        _edited = true;
        _note.clear();
    }
    emit Changed();
}

void ManualOpenTime::PriceChanged(const QString& price) {
    _price = price.trimmed();
    if (_cts) {
        _cts->request_stop();
        _cts.reset();
    }
    // Raised for an unusable price too, so an answer already on its way no longer matches in
    // Apply.
    const int seq = ++_seq;
    const auto value = trading::PricingMath::ParseFloat(_price);
    if (value && *value > 0) {
        _cts.emplace();
        QPointer<ManualOpenTime> self(this);
        LookupRun(self, _lookup, _post, _delay, _debounceMs, _price, seq, _cts->get_token(),
                  [self](const QString& p, int s, const std::optional<PriceTimeAnswer>& a) {
                      if (self)
                          self->Apply(p, s, a);
                  });
        return;
    }
    _note.clear();
    _notFound = false;
    _answer.reset();
    emit Changed();
}

void ManualOpenTime::Apply(const QString& price, int seq, const std::optional<PriceTimeAnswer>& answer) {
    // No answer (nullopt) changes nothing, while an answer that found no time goes on and sets
    // _notFound.
    if (seq != _seq || !answer)
        return;
    _answer = answer;
    _answerPrice = price;
    _notFound = !answer->Found();
    if (answer->Found() && (!_edited || _applyWhenAnswered))
        FillFrom(*answer);
    else if (!answer->Found())
        _note.clear();
    _applyWhenAnswered = false;
    emit Changed();
}

void ManualOpenTime::FillFrom(const PriceTimeAnswer& answer) {
    // The caller must have checked Found(), since At is dereferenced here.
    _programmatic = OpenTimeText::Show(*answer.At);
    _text = _programmatic;
    _edited = false;
    _note = OpenTimeText::Precision(answer);
}

void ManualOpenTime::UseLookupTime() {
    if (AnswerIsCurrent()) {
        FillFrom(*_answer);
        emit Changed();
        return;
    }
    // Set before the lookup restarts, because a delay and lookup that finish at once can reach
    // Apply inside this call.
    _applyWhenAnswered = true;
    PriceChanged(_price);
}

}  // namespace ondel::backoffice
