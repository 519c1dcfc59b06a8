sheet snap_align {
    is_expanded : true;
}
