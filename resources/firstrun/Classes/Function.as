intrinsic dynamic class Function
{
	var prototype:Object;
	function apply(thisObject:Object, args:Array);
	function call(thisObject:Object);
}
