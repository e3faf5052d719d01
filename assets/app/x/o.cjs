/* Vantorel's skin: a Qt style sheet. Flat controls with soft corners and one blue accent.
   Fonts, window backgrounds and the text on them are left to the windows, which take them from
   the desktop's palette; every control that gets a background here gets its text colour here
   too, so each pair reads under a light and a dark desktop alike. */

QPushButton {
    color: #0f172a;
    background-color: #ffffff;
    border: 1px solid #cbd5e1;
    border-radius: 5px;
    padding: 2px 10px;
}
QPushButton:hover {
    background-color: #eff6ff;
    border-color: #2563eb;
}
QPushButton:pressed {
    background-color: #dbeafe;
}
QPushButton:focus {
    border-color: #2563eb;
}
QPushButton:disabled {
    color: #94a3b8;
    background-color: #f1f5f9;
}

QTreeWidget, QTreeView, QLineEdit {
    background-color: #ffffff;
    color: #0f172a;
    border: 1px solid #cbd5e1;
    border-radius: 4px;
    selection-background-color: #2563eb;
    selection-color: #ffffff;
}
QTreeWidget:focus, QTreeView:focus, QLineEdit:focus {
    border-color: #2563eb;
}
QHeaderView::section {
    background-color: #f1f5f9;
    color: #334155;
    border: none;
    border-bottom: 1px solid #cbd5e1;
    padding: 3px 6px;
}

QGroupBox {
    border: 1px solid #cbd5e1;
    border-radius: 6px;
    margin-top: 8px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 4px;
}

QComboBox {
    background-color: #ffffff;
    color: #0f172a;
    border: 1px solid #cbd5e1;
    border-radius: 4px;
    padding: 1px 8px;
}
QComboBox:hover, QComboBox:focus {
    border-color: #2563eb;
}
QComboBox::drop-down {
    border: none;
    width: 22px;
}
/* Styling the drop-down part takes the platform's arrow away, so the skin brings its own. */
QComboBox::down-arrow {
    image: url(:/vantorel/skin/combo-arrow.png);
    width: 10px;
    height: 6px;
}
QComboBox QAbstractItemView {
    background-color: #ffffff;
    color: #0f172a;
    border: 1px solid #cbd5e1;
    selection-background-color: #2563eb;
    selection-color: #ffffff;
}

QProgressBar {
    background-color: #e2e8f0;
    color: #0f172a;
    border: none;
    border-radius: 5px;
    text-align: center;
}
QProgressBar::chunk {
    background-color: #2563eb;
    border-radius: 5px;
}
