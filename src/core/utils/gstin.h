#pragma once

#include <QString>

// A GST identification number: two digits of the state, the holder's PAN, an entity number,
// "Z" and a check character.
namespace Gstin {

// What is wrong with the number as the shop typed it (spaces around it and letter case do not
// matter), in words fit to show; empty when it is a valid GSTIN.
QString problem(const QString &gstin);
// The state's name for a code of 1 to 38 ("Madhya Pradesh" for 23); empty for any other.
QString stateName(int code);
// The place of supply of a valid GSTIN's state as returns write it: "23-Madhya Pradesh".
QString placeOfSupply(const QString &gstin);
// The state code of a valid GSTIN as two digits ("23"); empty when it is not valid.
QString stateCode(const QString &gstin);

} // namespace Gstin
