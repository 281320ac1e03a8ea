#pragma once
// Spin boxes that write back the stored value unless the user edits them: a
// stored value outside the box's range would otherwise be clamped on load and
// the clamped number saved by an Apply that never touched it.
class QSpinBox;

// After this, an edit while *loading is false marks the box as touched.
void KeepStoredUnlessEdited(QSpinBox* box, const bool* loading);
// Shows the stored value (clamped) and forgets earlier edits.
void LoadKeptValue(QSpinBox* box, int stored);
// The box's value when touched, otherwise the stored one.
int KeptValue(const QSpinBox* box);
