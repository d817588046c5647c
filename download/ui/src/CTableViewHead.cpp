#include "download/ui/CTableViewHead.h"

CTableViewHead::CTableViewHead(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent) {}
