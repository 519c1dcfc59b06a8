sheet multiple_items_edit {
    show_symbol_grp : false;
    show_bitmap_grp : false;
    show_sound_grp : false;
}
