intrinsic class FunctionArguments
{
	var callee:Function;
	var caller:Function;
	var length:Number;
}
