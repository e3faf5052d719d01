// Form1's file list and every way of filling it (being built).
#include "shell/Form1.h"

#include <QTreeWidget>

void Form1::AppendEntry(const QString& path) {
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, path);
}

int Form1::EntryCount() const {
    return ListView1->topLevelItemCount();
}

QString Form1::EntryText(int oneBasedIndex) const {
    return ListView1->topLevelItem(oneBasedIndex - 1)->text(0);
}

void Form1::ListView1_DblClick() {}
void Form1::PushButton1_Click() {}
void Form1::PushButton3_Click() {}
void Form1::PushButton4_Click() {}
void Form1::PushButton5_Click() {}
void Form1::PushButton6_Click() {}
void Form1::ListView1_OLEDragOver(const QMimeData*, Qt::DropAction&) {}
void Form1::ListView1_OLEDragDrop(const QMimeData*) {}
