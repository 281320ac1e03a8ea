/*
 * The loaded value and a touched flag are kept as dynamic properties on the box. A box with range
 * 0–65535 loaded with 70000 shows 65535, but KeptValue returns 70000.
 */
#include "chat/dialogs/options/KeptValue.h"

#include <QSpinBox>

void KeepStoredUnlessEdited(QSpinBox* box, const bool* loading)
{
    // Changes made while *loading is true, including LoadKeptValue's own setValue, do not mark the
    // box.
    QObject::connect(box, &QSpinBox::valueChanged, box, [box, loading] {
        if (!*loading)
            box->setProperty("qxTouched", true);
    });
}

void LoadKeptValue(QSpinBox* box, int stored)
{
    box->setValue(stored);
    box->setProperty("qxStored", stored);
    box->setProperty("qxTouched", false);
}

int KeptValue(const QSpinBox* box)
{
    return box->property("qxTouched").toBool() ? box->value() : box->property("qxStored").toInt();
}
