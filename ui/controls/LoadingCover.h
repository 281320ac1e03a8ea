#pragma once
// The white "正在加载..." label that stands in front of a web view until its
// page has loaded, so the user never sees a half-drawn page.
class QLabel;
class QWidget;

QLabel* MakeLoadingCover(QWidget* parent);
