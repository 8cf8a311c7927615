#pragma once

#include "shared/backoffice/dealing/ManualRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace ondel::backoffice {

// The open time of a manual position: what the staff member typed, or the time at which the market
// traded at the open price, looked up after a debounce; only the newest price edit's answer counts.
class ManualOpenTime : public QObject {
    Q_OBJECT
public:
    using LookupFn = std::function<QCoro::Task<std::optional<PriceTimeAnswer>>(QString price, std::stop_token cancel)>;
    using PostFn = std::function<void(std::function<void()>)>;
    using DelayFn = std::function<QCoro::Task<void>(int ms, std::stop_token cancel)>;

    static constexpr int DebounceMs = 400;

    ManualOpenTime(LookupFn lookup, PostFn post, DelayFn delay, int debounceMs, QObject* parent = nullptr);
    ~ManualOpenTime() override;

    QString Text() const { return _text; }
    bool Edited() const { return _edited; }
    QString Note() const { return _note; }
    void SetNote(const QString& note) { _note = note; }
    bool NotFound() const { return _notFound; }
    void SetNotFound(bool value) { _notFound = value; }
    bool CanUseLookup() const;
    QString Source() const;

    void SetProgrammatic(const QString& text);
    void TextChanged(const QString& text);
    void PriceChanged(const QString& price);
    void UseLookupTime();

signals:
    void Changed();

private:
    void Apply(const QString& price, int seq, const std::optional<PriceTimeAnswer>& answer);
    void FillFrom(const PriceTimeAnswer& answer);
    bool AnswerIsCurrent() const { return _answer && _answer->Found() && _answerPrice == _price; }

    LookupFn _lookup;
    PostFn _post;
    DelayFn _delay;
    int _debounceMs;
    std::optional<std::stop_source> _cts;
    int _seq = 0;
    QString _programmatic;
    QString _text;
    bool _edited = false;
    bool _applyWhenAnswered = false;
    std::optional<PriceTimeAnswer> _answer;
    QString _answerPrice;
    QString _price;
    QString _note;
    bool _notFound = false;
};

}  // namespace ondel::backoffice
