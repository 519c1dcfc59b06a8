sheet symbol_properties {
    is_expanded : true;
    show_source : true;
}
