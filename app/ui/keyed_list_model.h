#pragma once

// The list model of every data list: rows with keys, and one rule for taking a new list of rows.
// The same keys in the same order change only the rows that differ; the same keys in a new order
// are a layout change whose persistent indexes follow their key; anything else (a key added or
// removed, a key listed twice) resets the model. A caller that knows which part of the list it
// changes (a tree's folded unit) replaces that part alone: rows inserted and removed, the rest
// kept. A subclass gives the key of a row and its data() for its roles; a delegate paints the rows.

#include <QAbstractListModel>
#include <QHash>
#include <concepts>
#include <functional>
#include <vector>

namespace kesto {

template <typename Row>
class KeyedListModel : public QAbstractListModel {
public:
    enum class Change { none, rows, order, reset };
    using KeyOf = std::function<QString(const Row&)>;
    // True when a row kept under its key must be painted again; without one, rows that are not ==.
    using Changed = std::function<bool(const Row& before, const Row& after)>;

    explicit KeyedListModel(KeyOf keyOf, Changed changed = {}, QObject* parent = nullptr)
        : QAbstractListModel(parent), keyOf_(std::move(keyOf)), changed_(std::move(changed)) {}

    // Takes the rows to show; says how the model changed.
    Change setRows(std::vector<Row> rows) {
        std::vector<QString> keys;
        keys.reserve(rows.size());
        for (const Row& r : rows) keys.push_back(keyOf_(r));
        if (keys == keys_) return updateRows(std::move(rows));
        QHash<QString, int> positions;
        positions.reserve(qsizetype(keys.size()));
        for (int i = int(keys.size()) - 1; i >= 0; --i) positions.insert(keys[std::size_t(i)], i);  // the first of a key twice
        bool sameSet = keys.size() == keys_.size() && positions.size() == qsizetype(keys.size()) &&
                       positionIndex().size() == qsizetype(keys_.size());
        for (std::size_t i = 0; sameSet && i < keys.size(); ++i) sameSet = positions_.contains(keys[i]);
        if (!sameSet) {
            beginResetModel();
            take(std::move(rows), std::move(keys), std::move(positions));
            endResetModel();
            return Change::reset;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before) after << index(positions.value(keys_[std::size_t(i.row())]));
        take(std::move(rows), std::move(keys), std::move(positions));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return Change::order;
    }

    // The `count` rows from `first` give way to `rows`: those at the front under the same keys change
    // in place, the other old ones are removed and the other new ones inserted; the rows around
    // are not looked at. A range outside the list changes nothing.
    void replaceRows(int first, int count, std::vector<Row> rows) {
        if (first < 0 || count < 0 || first + count > int(rows_.size())) return;
        const int size = int(rows.size());
        int kept = 0;
        while (kept < count && kept < size && keyOf_(rows[std::size_t(kept)]) == keys_[std::size_t(first + kept)]) ++kept;
        for (int i = 0; i < kept; ++i) {
            Row& old = rows_[std::size_t(first + i)];
            const bool paint = differs(old, rows[std::size_t(i)]);
            old = std::move(rows[std::size_t(i)]);
            if (paint) emit dataChanged(index(first + i), index(first + i));
        }
        const auto from = [first, kept](auto& v) { return v.begin() + first + kept; };
        if (count > kept) {
            beginRemoveRows({}, first + kept, first + count - 1);
            rows_.erase(from(rows_), from(rows_) + (count - kept));
            keys_.erase(from(keys_), from(keys_) + (count - kept));
            stale_ = true;
            endRemoveRows();
        }
        if (size > kept) {
            std::vector<QString> keys;
            keys.reserve(std::size_t(size - kept));
            for (int i = kept; i < size; ++i) keys.push_back(keyOf_(rows[std::size_t(i)]));
            beginInsertRows({}, first + kept, first + size - 1);
            rows_.insert(from(rows_), std::make_move_iterator(rows.begin() + kept), std::make_move_iterator(rows.end()));
            keys_.insert(from(keys_), keys.begin(), keys.end());
            stale_ = true;
            endInsertRows();
        }
    }

    const std::vector<Row>& rows() const { return rows_; }
    const Row* row(int position) const {
        return position >= 0 && position < int(rows_.size()) ? &rows_[std::size_t(position)] : nullptr;
    }
    // The first row of the key; -1 when none has it.
    int positionOf(const QString& key) const { return positionIndex().value(key, -1); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

private:
    bool differs(const Row& a, const Row& b) const {
        if (changed_) return changed_(a, b);
        if constexpr (std::equality_comparable<Row>) return !(a == b);
        else return true;
    }
    // Same keys, same order: one dataChanged per run of changed rows.
    Change updateRows(std::vector<Row> rows) {
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (!differs(rows_[std::size_t(i)], rows[std::size_t(i)])) continue;
            if (!runs.empty() && runs.back().second == i - 1) runs.back().second = i;
            else runs.push_back({i, i});
        }
        rows_ = std::move(rows);  // unchanged rows too: a changed-test may ignore what no view shows
        for (const auto& [first, last] : runs) emit dataChanged(index(first), index(last));
        return runs.empty() ? Change::none : Change::rows;
    }
    // Found again after rows were replaced, when first asked.
    const QHash<QString, int>& positionIndex() const {
        if (stale_) {
            positions_.clear();
            positions_.reserve(qsizetype(keys_.size()));
            for (int i = int(keys_.size()) - 1; i >= 0; --i) positions_.insert(keys_[std::size_t(i)], i);
            stale_ = false;
        }
        return positions_;
    }
    void take(std::vector<Row> rows, std::vector<QString> keys, QHash<QString, int> positions) {
        rows_ = std::move(rows);
        keys_ = std::move(keys);
        positions_ = std::move(positions);
        stale_ = false;
    }

    KeyOf keyOf_;
    Changed changed_;
    std::vector<Row> rows_;
    std::vector<QString> keys_;
    mutable QHash<QString, int> positions_;
    mutable bool stale_ = false;
};

}  // namespace kesto
