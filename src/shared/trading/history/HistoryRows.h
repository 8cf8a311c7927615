#pragma once

#include "shared/api/records/HistoryRow.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

namespace ondel::trading {

// History rows held once and shared by every list that shows them. A row is large, and the history tab
// keeps several lists of ten thousand (held, merged, the view, its groups, a sort): passing a pointer
// per row costs a fraction of copying each row. Held rows never change; a changed row is a new row.
class HistoryRows {
public:
    using Shared = std::shared_ptr<const api::HistoryRow>;

    // Reads as a list of rows.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = api::HistoryRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const api::HistoryRow*;
        using reference = const api::HistoryRow&;

        const_iterator() = default;
        explicit const_iterator(const Shared* at) : _at(at) {}

        reference operator*() const { return **_at; }
        pointer operator->() const { return _at->get(); }
        reference operator[](difference_type n) const { return *_at[n]; }
        const_iterator& operator++() { ++_at; return *this; }
        const_iterator operator++(int) { return const_iterator(_at++); }
        const_iterator& operator--() { --_at; return *this; }
        const_iterator operator--(int) { return const_iterator(_at--); }
        const_iterator& operator+=(difference_type n) { _at += n; return *this; }
        const_iterator& operator-=(difference_type n) { _at -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a._at - b._at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a._at == b._at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a._at <=> b._at; }

    private:
        const Shared* _at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = api::HistoryRow;

    HistoryRows() = default;
    explicit HistoryRows(QList<Shared> rows) : _rows(std::move(rows)) {}
    // Rows as they come from the server or a test: each is held once from here on.
    HistoryRows(std::initializer_list<api::HistoryRow> rows) {
        _rows.reserve(static_cast<qsizetype>(rows.size()));
        for (const api::HistoryRow& row : rows)
            _rows.append(std::make_shared<const api::HistoryRow>(row));
    }
    HistoryRows(const QList<api::HistoryRow>& rows) {  // NOLINT(google-explicit-constructor)
        _rows.reserve(rows.size());
        for (const api::HistoryRow& row : rows)
            _rows.append(std::make_shared<const api::HistoryRow>(row));
    }
    HistoryRows(QList<api::HistoryRow>&& rows) {  // NOLINT(google-explicit-constructor)
        if (!rows.isDetached()) {
            *this = HistoryRows(std::as_const(rows));
            return;
        }
        _rows.reserve(rows.size());
        for (api::HistoryRow& row : rows)
            _rows.append(std::make_shared<const api::HistoryRow>(std::move(row)));
        rows.clear();
    }

    qsizetype size() const { return _rows.size(); }
    bool isEmpty() const { return _rows.isEmpty(); }
    const api::HistoryRow& operator[](qsizetype i) const { return *_rows[i]; }
    const api::HistoryRow& at(qsizetype i) const { return *_rows[i]; }
    const api::HistoryRow& first() const { return *_rows.first(); }
    const api::HistoryRow& last() const { return *_rows.last(); }
    const Shared& SharedAt(qsizetype i) const { return _rows[i]; }
    const QList<Shared>& Shares() const { return _rows; }
    const_iterator begin() const { return const_iterator(_rows.constData()); }
    const_iterator end() const { return const_iterator(_rows.constData() + _rows.size()); }

    void reserve(qsizetype n) { _rows.reserve(n); }
    void append(Shared row) { _rows.append(std::move(row)); }
    void append(api::HistoryRow row) { _rows.append(std::make_shared<const api::HistoryRow>(std::move(row))); }
    bool isSharedWith(const HistoryRows& other) const { return _rows.isSharedWith(other._rows); }

    // A plain copy of every row, for code that owns its rows.
    QList<api::HistoryRow> ToList() const {
        QList<api::HistoryRow> out;
        out.reserve(_rows.size());
        for (const Shared& row : _rows)
            out.append(*row);
        return out;
    }

    // Equal when the rows are, wherever they are held.
    friend bool operator==(const HistoryRows& a, const HistoryRows& b) {
        if (a._rows.isSharedWith(b._rows))
            return true;
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const HistoryRows& a, const QList<api::HistoryRow>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    QList<Shared> _rows;
};

}  // namespace ondel::trading
