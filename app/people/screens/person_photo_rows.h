#pragma once

// A keyed list of rows that show a person: each row's photo is asked for only when the row
// paints, and a photo that arrives repaints the rows that show it.

#include <QImage>
#include <set>
#include <vector>

#include "ui/keyed_list_model.h"
#include "ui/row_photos.h"

namespace kesto {

class Container;

// Row has `key` and `person` (with `photoUrl`).
template <class Row>
class PersonPhotoRows : public KeyedListModel<Row> {
public:
    PersonPhotoRows(int photoRole, QObject* parent)
        : KeyedListModel<Row>([](const Row& r) { return r.key; }, {}, parent),
          photoRole_(photoRole),
          photos_(this, [this](const QString& address) {
              const std::vector<Row>& rows = this->rows();
              for (std::size_t i = 0; i < rows.size(); ++i)
                  if (rows[i].person.photoUrl == address)
                      emit this->dataChanged(this->index(int(i)), this->index(int(i)), {photoRole_});
          }) {}

    void setContainer(Container* container) { photos_.setContainer(container); }

    // The rows, all at once; photos no row lists any more are let go.
    void setPhotoRows(std::vector<Row> rows) {
        std::set<QString> addresses;
        for (const Row& r : rows)
            if (r.person.photoUrl) addresses.insert(*r.person.photoUrl);
        this->setRows(std::move(rows));
        photos_.keepOnly(addresses);
    }

protected:
    QImage photoOf(const Row& r) const { return r.person.photoUrl ? photos_.photo(*r.person.photoUrl) : QImage(); }

private:
    int photoRole_;
    RowPhotos photos_;
};

}  // namespace kesto
