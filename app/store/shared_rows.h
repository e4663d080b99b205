#pragma once

// A list of records as one immutable list of shared, immutable rows. A copy is one pointer; a
// list made from an earlier one keeps the earlier rows that did not change, so taking in one
// change neither copies nor frees the whole list, and comparing two such lists looks at the
// fields of the rows that are not the same object only.

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace kesto {

template <class T>
class SharedRows {
public:
    using Row = std::shared_ptr<const T>;
    using Rows = std::vector<Row>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(Rows::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator& operator++() { ++at_; return *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() { --at_; return *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

    private:
        Rows::const_iterator at_;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using value_type = T;
    using size_type = std::size_t;

    SharedRows() = default;
    explicit SharedRows(Rows rows) : rows_(rows.empty() ? nullptr : std::make_shared<const Rows>(std::move(rows))) {}
    // Each row wrapped once (small lists, tests).
    SharedRows(const std::vector<T>& rows) : SharedRows(wrap(rows.begin(), rows.end())) {}
    SharedRows(std::initializer_list<T> rows) : SharedRows(wrap(rows.begin(), rows.end())) {}

    std::size_t size() const { return rows_ ? rows_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return *(*rows_)[i]; }
    const T& front() const { return *rows_->front(); }
    const T& back() const { return *rows_->back(); }
    const_iterator begin() const { return const_iterator(shared().begin()); }
    const_iterator end() const { return const_iterator(shared().end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    // The shared rows themselves, to build the next list from.
    const Rows& shared() const { return rows_ ? *rows_ : empty_(); }
    const Row& sharedAt(std::size_t i) const { return (*rows_)[i]; }
    // The same row object at i in both (so equal without looking at its fields).
    bool sameRowAt(std::size_t i, const SharedRows& other, std::size_t j) const { return sharedAt(i) == other.sharedAt(j); }

    friend bool operator==(const SharedRows& a, const SharedRows& b) {
        if (a.rows_ == b.rows_) return true;
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a.sameRowAt(i, b, i) && a[i] != b[i]) return false;
        return true;
    }

private:
    template <class It>
    static Rows wrap(It first, It last) {
        Rows out;
        out.reserve(std::size_t(std::distance(first, last)));
        for (; first != last; ++first) out.push_back(std::make_shared<const T>(*first));
        return out;
    }
    static const Rows& empty_() {
        static const Rows none;
        return none;
    }
    std::shared_ptr<const Rows> rows_;
};

}  // namespace kesto
