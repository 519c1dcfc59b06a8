sheet symbol_properties {
    is_expanded : true;
}
